#pragma once

#include "model/Catalog.h"
#include "model/IdMap.h"
#include "model/IdSet.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <utility>
#include <vector>

// Everything the views look up in a catalog without searching its lists: tables by id, the people
// shown and their order, faces by state and owner, the photos pre-sorted in the four orders of the
// grid, and the search texts of photos and people.
//
// Built in one go from a catalog and, optionally, the index of the catalog before it: the costly
// parts (four sorts of every photo, normalising every search text) are taken over from `previous`
// whenever the photos show they did not change, and the face tables are patched when a face decision
// only took out and appended a few faces. Nothing is changed after the build except `roots`,
// which the store replaces in place (keeping the revision) when folders come and go. A value: copies
// share their tables.
class CatalogIndex
{
public:
    // The index of the empty catalog.
    CatalogIndex();
    explicit CatalogIndex(const Catalog &catalog, const CatalogIndex *previous = nullptr);

    // The key of `photoOrders`: "true" or "false" for by-date, a colon, the same for ascending.
    static QString orderKey(bool byDate, bool ascending);
    // The photos in one of the four orders (an empty list for an index that has none).
    QList<Photo> photoOrder(bool byDate, bool ascending) const;

    // New on every build, also when every part was reused; caches compare it.
    QUuid revision;
    IdMap<Root> roots;
    // People that own at least one counted face: pending suggestions first, then named, by name, by id.
    QList<Person> activePeople;
    // Neither ignored nor confirmed, with a suggested person; catalog order.
    QList<Face> suggestedFaces;
    QList<Face> ignoredFaces;
    // Person id to the photos where a face is confirmed as that person and not ignored.
    IdMap<IdSet> confirmedPhotos;
    // Photo id to its faces, not-a-person faces left out; catalog order.
    IdMap<QList<Face>> photoFaces;
    // The names offered when a face is named.
    QList<QString> nameChoices;
    QList<Person> namedPeople;
    QHash<QString, QList<Photo>> photoOrders;
    // Photo id to path, backend search text and place, joined and in search normal form.
    IdMap<QString> photoSearch;
    // Person id to name in search normal form, for every person.
    IdMap<QString> personSearch;
    IdMap<Photo> photos;
    IdMap<Face> faces;
    IdMap<Person> people;
    // Owner id to the faces that count for it, confirmed first, then catalog order.
    IdMap<QList<Face>> ownerFaces;
    // Person id to the number of unconfirmed, not ignored faces proposed for that person.
    IdMap<qint64> pending;

    // The ids of the photos whose `photoSearch` text holds `needle` (in search normal form), found by
    // one pass over all texts laid end to end.
    IdSet photosMatching(const QString &needle) const;
    // The photos of `faces`, each once at its first place; photos this index does not know are left out.
    QList<Photo> photosOfFaces(const QList<Face> &faces) const;

    // Places: where each photo stands in the catalog's photo list. Filters mark photos by place and
    // walk an order by its places, instead of looking every listed photo up by id. Valid only while
    // every id stands for one photo.
    bool uniquePhotoIDs() const { return photos.size() == m_sourcePhotos.size(); }
    const Photo &photoAt(qsizetype place) const { return m_sourcePhotos[place]; }
    const qsizetype *placeOf(const QString &id) const { return m_placeOf.find(id); }
    // The places of the photos of one order, in that order.
    QList<qsizetype> orderPlaces(bool byDate, bool ascending) const;
    // The places of the photos whose search text holds `needle`, ascending.
    std::vector<qsizetype> placesMatching(const QString &needle) const;

private:
    // `inexactPlaces` is given when the photo list equals the previous one: where it differs in code units.
    void buildPhotoMap(const Catalog &catalog, const CatalogIndex *previous,
                       const std::vector<qsizetype> *inexactPlaces);
    template <typename Found> void forEachTextMatching(const QString &needle, Found found) const;
    // False when the orders must be re-mapped from the previous index once the photo map is built.
    bool buildPhotoOrders(const Catalog &catalog, const CatalogIndex *previous, bool samePhotos);
    void sortPhotos(const Catalog &catalog, bool lastRecordWins);
    void remapPhotoOrders(const CatalogIndex &previous);
    void buildSearch(const Catalog &catalog, const CatalogIndex *previous, bool samePhotos);
    void buildFaceTables(const Catalog &catalog);
    // How a face list differs from the one before: old places taken out, (old, new) places of faces
    // changed where they stand, and where the faces added at the end begin.
    struct FaceListChange
    {
        std::vector<qsizetype> removed;
        std::vector<std::pair<qsizetype, qsizetype>> replaced;
        qsizetype appendedFrom = 0;
    };
    // The face tables of `previous` brought up to date, when the new face list is the old one with a
    // few faces taken out, a few changed in place and a few added at its end (as merging a face
    // decision, or a new catalog after one, leaves it); false when it is not, and nothing is changed.
    bool updateFaceTables(const Catalog &catalog, const CatalogIndex &previous);
    // The change when the lists differ only by faces changed in place (with the same id), by faces
    // taken off the end or added to it; compared place by place, the quarters at the same time.
    static std::optional<FaceListChange> changesInPlace(const QList<Face> &before, const QList<Face> &after,
                                                        qsizetype limit);
    bool patchFaceTables(const CatalogIndex &previous, const FaceListChange &change,
                         const QList<Face> &after);
    void buildFaceMap(const Catalog &catalog);
    void buildPhotoFaces(const Catalog &catalog);
    void buildStateTables(const Catalog &catalog);
    void buildOwnerFaces(const Catalog &catalog);
    void buildPeopleLists(const Catalog &catalog);

    // What the reuse decisions of the next build compare against.
    QList<Photo> m_sourcePhotos;
    IdMap<qsizetype> m_placeOf;
    // Keyed like photoOrders.
    QHash<QString, QList<qsizetype>> m_orderPlaces;
    QList<Face> m_sourceFaces;
    std::optional<QList<PhotoLocation>> m_locationList;
    // Photo id to its place texts joined by line feeds.
    IdMap<QString> m_sourceLocations;
    // Every text of photoSearch followed by a NUL; text i starts at m_searchStarts[i] and belongs to
    // the photo m_searchIDs[i]. A final entry marks the end.
    QString m_searchTexts;
    QList<qsizetype> m_searchStarts;
    QList<QString> m_searchIDs;
};
