#pragma once

#include "model/Catalog.h"
#include "model/CatalogIndex.h"
#include "store/FolderAvailability.h"

#include <QHash>
#include <QString>
#include <optional>

class Store;

// Keeps the online flags of the published catalog's folders in step with the application's own
// knowledge of their availability (`FolderAvailability`, which it owns): lays accepted checks,
// unmounted volumes and verified results over the catalog on show and over every catalog from the
// backend, takes a folder offline when a photo's folder is gone, and asks for a synchronisation when
// only the photo file is.
class CatalogAvailability
{
public:
    CatalogAvailability(Store &store, FolderAvailability::Check check);

    const FolderAvailability &folders() const { return m_folders; }

    // Lays an availability report (folder id → online) over the catalog on show.
    void apply(const QHash<QString, bool> &online);
    // Checks the folders again in the background (every folder when no volume).
    void refresh(const std::optional<QString> &volume);
    void volumeUnmounted(const QString &volume);
    // Re-checks the volume's folders and answers whether the catalog has a folder on it (with no
    // folders yet: whether a backend process runs, such as the first "list").
    bool knownVolume(const QString &volume);
    void checkUnavailablePhoto(const Photo &photo);
    // Publishes a catalog from the backend with the index its reader built, the application's
    // knowledge laid over its folders, then checks the folders again.
    void accept(Catalog catalog, CatalogIndex index);

private:
    void takeOffline(const QString &rootId);

    Store &m_store;
    FolderAvailability m_folders;
};
