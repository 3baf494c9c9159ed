/*
 * Turns the catalog and its index into ready rows and counters for the sidebar, without widgets or
 * kept state. The function of gathers the counters and the four row lists; albums of both kinds
 * share collectionRows and differ in symbol and counting rule. Folders are arranged by group
 * first, with the loose roots after them. highlighted is a separate step that marks the selected
 * row in a list already built.
 */
#include "sidebar/SidebarCatalogRows.h"

#include "model/CanonicalText.h"
#include "model/CatalogIndex.h"
#include "model/DisplayedFileName.h"
#include "model/IdSet.h"
#include "sidebar/FolderSection.h"

#include <algorithm>

namespace {

SidebarRow folderRow(const Root &root, bool indented)
{
    SidebarRow row;
    row.kind = SidebarRow::Kind::folder;
    row.id = root.id;
    row.title = DisplayedFileName::lastComponent(root.path);
    row.symbol = SidebarSymbol::folder;
    row.detail = root.online ? QStringLiteral("Подключена") : QStringLiteral("Диск отключён");
    row.help = root.path;
    row.online = root.online;
    row.indented = indented;
    return row;
}

// One row per album of either kind.
template <typename Collection, typename Count>
QList<SidebarRow> collectionRows(const QList<Collection> &albums, SidebarSymbol symbol, Count count)
{
    QList<SidebarRow> rows;
    rows.reserve(albums.size());
    for (const Collection &album : albums) {
        SidebarRow row;
        row.id = album.id;
        row.title = album.name;
        row.symbol = symbol;
        row.count = count(album);
        rows.append(row);
    }
    return rows;
}

} // namespace

SidebarCatalogRows SidebarCatalogRows::of(const Catalog &catalog, const CatalogIndex &index)
{
    // Values are matched by position, so their order has to stay that of the result's fields.
    return {navigationCounts(catalog, index), folderRows(catalog), albumRows(catalog, index),
            peopleAlbumRows(catalog, index), personRows(index)};
}

SidebarCatalogRows::NavigationCounts SidebarCatalogRows::navigationCounts(const Catalog &catalog,
                                                                          const CatalogIndex &index)
{
    const qint64 named = std::count_if(index.activePeople.cbegin(), index.activePeople.cend(),
                                       [](const Person &person) { return !person.name.isEmpty(); });
    // Unnamed people are the remainder: with 10 active people of whom 7 have a name, the counters
    // get 7 and 3.
    return {catalog.photos.size(), named, index.activePeople.size() - named,
            index.faceTables().suggestedFaces().size(), index.faceTables().ignoredFaces().size()};
}

QList<SidebarRow> SidebarCatalogRows::folderRows(const Catalog &catalog)
{
    QList<SidebarRow> rows;
    IdSet grouped;
    for (const FolderGroup &group : catalog.folderGroups.value_or(QList<FolderGroup>())) {
        // The group's roots are marked as taken before the check for members, so they don't turn
        // up among the loose roots below even when the group gets no header. With roots A, B and C
        // and a group whose members are A and B, the result is a header with count 2, A and B
        // indented, then C.
        grouped.unite(IdSet::of(group.roots));
        const QList<Root> members = FolderSection::members(catalog, group);
        if (members.isEmpty())
            continue;
        SidebarRow header;
        header.kind = SidebarRow::Kind::group;
        header.id = group.id;
        header.title = group.name;
        header.symbol = SidebarSymbol::folder;
        header.count = members.size();
        rows.append(header);
        for (const Root &root : members)
            rows.append(folderRow(root, true));
    }
    for (const Root &root : catalog.roots)
        if (!grouped.contains(root.id))
            rows.append(folderRow(root, false));
    return rows;
}

QList<SidebarRow> SidebarCatalogRows::albumRows(const Catalog &catalog, const CatalogIndex &index)
{
    return collectionRows(
        catalog.albums.value_or(QList<Album>()), SidebarSymbol::folder, [&](const Album &album) {
            // Counts just the photos the index knows: an album of 5 ids, 2 of them absent from the
            // index, shows 3.
            return std::count_if(album.photos.cbegin(), album.photos.cend(),
                                 [&](const QString &id) { return index.photos.contains(id); });
        });
}

QList<SidebarRow> SidebarCatalogRows::peopleAlbumRows(const Catalog &catalog, const CatalogIndex &index)
{
    const auto &owners = index.faceTables().ownerFaces();
    return collectionRows(catalog.peopleAlbums.value_or(QList<PeopleAlbum>()), SidebarSymbol::folderPerson,
                          [&](const PeopleAlbum &album) {
                              // Members who own no face are left out of the count, so it can be
                              // lower than the length of the album's list.
                              return std::count_if(album.people.cbegin(), album.people.cend(),
                                                   [&](const QString &id) { return owners.contains(id); });
                          });
}

QList<SidebarRow> SidebarCatalogRows::personRows(const CatalogIndex &index)
{
    const auto &owners = index.faceTables().ownerFaces();
    const auto &pending = index.faceTables().pending();
    QList<SidebarRow> rows;
    for (const Person &person : index.activePeople) {
        // Unnamed people get no row; navigationCounts gives their number.
        if (person.name.isEmpty())
            continue;
        SidebarRow row;
        row.id = person.id;
        row.title = person.name;
        row.symbol = SidebarSymbol::person;
        row.count = owners.count(person.id);
        row.pending = pending.value(person.id);
        rows.append(row);
    }
    return rows;
}

QList<SidebarRow> SidebarCatalogRows::highlighted(QList<SidebarRow> rows,
                                                  const std::optional<QString> &selection)
{
    if (!selection)
        return rows;
    const QString key = CanonicalText::key(*selection);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Reading through as_const keeps the list shared; only the write to rows[i] can detach it,
        // so nothing is copied when no row matches. After that write row may still refer to the
        // old storage and must not be read again.
        const SidebarRow &row = std::as_const(rows)[i];
        // A group header is never made active, even when its id equals the selection.
        if (row.kind != SidebarRow::Kind::group && CanonicalText::equal(row.id, key))
            rows[i].active = true;
    }
    return rows;
}
