#pragma once

#include "model/PeopleAlbum.h"
#include "model/Person.h"
#include "sidebar/CollectionDestination.h"
#include "window/PeopleAlbumDraft.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

class CatalogIndex;
class Store;
struct Catalog;

// What the people-album editor shows and sends, without its widgets: name, ticked people, search,
// destination album, the save rule and the one "save-people-album" or "replace-people-album".
class PeopleAlbumEditorModel
{
public:
    explicit PeopleAlbumEditorModel(PeopleAlbumDraft draft);

    const PeopleAlbumDraft &draft() const { return m_draft; }
    QString title() const;
    // The picker "Добавить в" is offered only to people handed in without an album.
    bool showsPicker() const { return !m_draft.album && !m_draft.people.isEmpty(); }
    bool showsName() const { return m_destination.isEmpty(); }

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QString &search() const { return m_search; }
    void setSearch(const QString &search) { m_search = search; }
    const QString &destination() const { return m_destination.id(); }
    void setDestination(const QString &albumID) { m_destination.set(albumID); }
    const QSet<QString> &selected() const { return m_selected; }
    void setTicked(const QString &personID, bool ticked);

    // The named people who own a face, narrowed by the search text as typed, in name order.
    QList<Person> available(const CatalogIndex &index) const;
    static QList<PeopleAlbum> albums(const Catalog &catalog);
    void catalogChanged(const Catalog &catalog);
    bool saveEnabled(const Store &store) const;
    // Sends the command and answers true; false, sending nothing, when saving is not allowed or the
    // chosen album has just left the catalog (the destination is then cleared).
    bool save(Store &store);

private:
    PeopleAlbumDraft m_draft;
    QString m_name;
    QSet<QString> m_selected;
    QString m_search;
    CollectionDestination<PeopleAlbum> m_destination;
};
