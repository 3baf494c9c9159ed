#pragma once

#include "sidebar/SidebarRow.h"

#include <QList>
#include <QString>
#include <optional>

struct Catalog;
class CatalogIndex;

// Every row one catalog gives the sidebar, with its counts, before the window is laid over it: no row
// is active and no group collapsed. Made from the catalog and its index alone, so a new catalog's rows
// are worked out away from the main thread, which only highlights and hides.
struct SidebarCatalogRows
{
    struct NavigationCounts
    {
        qint64 photos = 0;
        qint64 namedPeople = 0;
        qint64 unnamedPeople = 0;
        qint64 suggestedFaces = 0;
        qint64 ignoredFaces = 0;

        friend bool operator==(const NavigationCounts &, const NavigationCounts &) = default;
    };

    NavigationCounts navigation;
    // Each group header (its count the number of its folders) followed by its folders, indented; then
    // the folders in no group. Groups without a folder of the catalog are left out.
    QList<SidebarRow> folders;
    QList<SidebarRow> albums;
    QList<SidebarRow> peopleAlbums;
    // The named people among the index's active people, in its order.
    QList<SidebarRow> people;

    friend bool operator==(const SidebarCatalogRows &, const SidebarCatalogRows &) = default;

    static SidebarCatalogRows of(const Catalog &catalog, const CatalogIndex &index);

    static NavigationCounts navigationCounts(const Catalog &catalog, const CatalogIndex &index);
    static QList<SidebarRow> folderRows(const Catalog &catalog);
    static QList<SidebarRow> albumRows(const Catalog &catalog, const CatalogIndex &index);
    static QList<SidebarRow> peopleAlbumRows(const Catalog &catalog, const CatalogIndex &index);
    static QList<SidebarRow> personRows(const CatalogIndex &index);

    // The rows with the one whose id is `selection` (canonically) active; the list is shared, not
    // copied, when no row is.
    static QList<SidebarRow> highlighted(QList<SidebarRow> rows, const std::optional<QString> &selection);
};
