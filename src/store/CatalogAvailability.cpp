#include "store/CatalogAvailability.h"

#include "model/CanonicalText.h"
#include "store/Store.h"

#include <utility>

namespace {

// The index with its folder table rebuilt from `roots`; everything else, the revision included, stays.
CatalogIndex indexWithRoots(CatalogIndex index, const QList<Root> &roots)
{
    IdMap<Root> table;
    table.reserve(roots.size());
    for (const Root &root : roots)
        table.insert(root.id, root);
    index.roots = std::move(table);
    return index;
}

} // namespace

CatalogAvailability::CatalogAvailability(Store &store, FolderAvailability::Check check)
    : m_store(store), m_folders([&store] { return store.data().roots; })
{
    m_folders.setCheck(std::move(check));
    QObject::connect(&m_folders, &FolderAvailability::availabilityChecked, &m_folders,
                     [this](const QHash<QString, bool> &online) { apply(online); });
    QObject::connect(&m_folders, &FolderAvailability::photoMissing, &m_folders,
                     [this] { m_store.requestFileSync(AutomaticSyncReason::missingPhoto); });
    QObject::connect(&m_folders, &FolderAvailability::folderGone, &m_folders,
                     [this](const QString &rootId) { takeOffline(rootId); });
}

void CatalogAvailability::takeOffline(const QString &rootId)
{
    // Only the published flag changes; the verified results stay as they are.
    Catalog changed = m_store.data();
    for (Root &root : changed.roots) {
        if (CanonicalText::equal(root.id, rootId))
            root.online = false;
    }
    m_store.setData(std::move(changed));
}

void CatalogAvailability::apply(const QHash<QString, bool> &online)
{
    Catalog changed = m_store.data();
    if (!m_folders.overlay(changed.roots, online))
        return;
    // Only the folders changed: the current index is kept with a new folder table.
    m_store.setPreparedIndex(indexWithRoots(m_store.index(), changed.roots));
    m_store.setData(std::move(changed));
}

void CatalogAvailability::refresh(const std::optional<QString> &volume)
{
    m_folders.refresh(volume);
}

void CatalogAvailability::volumeUnmounted(const QString &volume)
{
    apply(m_folders.volumeUnmounted(volume));
}

bool CatalogAvailability::knownVolume(const QString &volume)
{
    m_folders.volumeMounted(volume);
    if (m_store.data().roots.isEmpty())
        return m_store.process() != nullptr;
    return FolderAvailability::holdsFolders(m_store.data().roots, volume);
}

void CatalogAvailability::checkUnavailablePhoto(const Photo &photo)
{
    m_folders.checkUnavailablePhoto(photo);
}

// The index was built on the reader's thread; only the folders' availability is brought up to date
// here, so the main thread never builds the index of a whole catalog.
void CatalogAvailability::accept(Catalog catalog, CatalogIndex index)
{
    m_folders.carryInto(catalog.roots);
    m_store.setPreparedIndex(indexWithRoots(std::move(index), catalog.roots));
    m_store.setData(std::move(catalog));
    refresh(std::nullopt);
}
