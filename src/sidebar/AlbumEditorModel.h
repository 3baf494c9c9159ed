#pragma once

#include "model/Album.h"
#include "sidebar/CollectionDestination.h"
#include "window/AlbumDraft.h"

#include <QList>
#include <QString>
#include <optional>

class Store;
struct Catalog;

// What the photo-album editor shows and sends, without its widgets: the typed name, the chosen
// destination album (empty: a new album), the save rule and the one "save-album" command.
class AlbumEditorModel
{
public:
    enum class Mode
    {
        addPhotos,
        create,
        rename,
    };

    explicit AlbumEditorModel(AlbumDraft draft);

    const AlbumDraft &draft() const { return m_draft; }
    Mode mode() const;
    QString title() const;
    QString saveTitle() const;
    // The photo count line and the picker are shown only when photos are added.
    bool showsPicker() const { return mode() == Mode::addPhotos; }
    bool showsName() const { return m_destination.isEmpty(); }

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QString &destination() const { return m_destination.id(); }
    void setDestination(const QString &albumID) { m_destination.set(albumID); }

    // The albums the picker offers after "Новый альбом", in catalog order.
    static QList<Album> albums(const Catalog &catalog);
    // A new catalog: a destination album that left it is forgotten, so the name field shows again.
    void catalogChanged(const Catalog &catalog);
    bool saveEnabled(const Store &store) const;
    // Sends "save-album" and answers true, after which the sheet closes; answers false and sends
    // nothing when saving is not allowed or the chosen album has just left the catalog (the
    // destination is then cleared).
    bool save(Store &store);

private:
    AlbumDraft m_draft;
    QString m_name;
    CollectionDestination<Album> m_destination;
};
