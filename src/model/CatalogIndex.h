#pragma once

#include "model/Catalog.h"
#include "model/FaceTables.h"
#include "model/IdMap.h"
#include "model/IdSet.h"
#include "model/PhotoOrder.h"
#include "model/PhotoSearchTexts.h"
#include "model/PhotoTable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Everything the views look up in a catalog without searching its lists: tables by id, the people
// shown and their order, the face tables, the places and ids of the photos in the four orders of the
// grid (and the photos themselves in the order the grid shows), and the search texts of photos and
// people.
//
// Built in one go from a catalog and, optionally, the index of the catalog before it: the costly
// parts (four sorts of every photo, normalising every search text) are taken over from `previous`
// whenever the photos show they did not change, and the face tables are patched when a face decision
// only took out, changed and appended a few faces. Nothing is changed after the build except `roots`,
// which the store replaces in place (keeping the revision) when folders come and go. A value: copies
// share their tables.
class CatalogIndex
{
public:
    // The index of the empty catalog.
    CatalogIndex();
    explicit CatalogIndex(const Catalog &catalog, const CatalogIndex *previous = nullptr);

    // New on every build, also when every part was reused; caches compare it.
    QUuid revision;
    IdMap<Root> roots;
    // People that own at least one counted face: pending suggestions first, then named, by name, by id.
    QList<Person> activePeople;
    // The names offered when a face is named.
    QList<QString> nameChoices;
    QList<Person> namedPeople;
    // Person id to name in search normal form, for every person.
    IdMap<QString> personSearch;
    // The catalog's photo list by id.
    PhotoTable photos;
    IdMap<Person> people;

    const FaceTables &faceTables() const { return m_faceTables; }
    const PhotoSearchTexts &searchTexts() const { return m_searchTexts; }

    // The photos of `faces`, each once at its first place; photos this index does not know are left out.
    QList<Photo> photosOfFaces(const QList<Face> &faces) const;

    // Places: where each photo stands in the catalog's photo list. Filters mark photos by place and
    // walk an order by its places, instead of looking every listed photo up by id. Valid only while
    // every id stands for one photo.
    bool uniquePhotoIDs() const { return photos.size() == photos.list().size(); }
    // The photo list as the catalog sent it.
    const QList<Photo> &sourcePhotos() const { return photos.list(); }
    // The place records as the catalog sent them, against which the next catalog is decoded.
    const std::optional<QList<PhotoLocation>> &sourceLocations() const { return m_sourceLocations; }
    const Photo &photoAt(qsizetype place) const { return photos.list()[place]; }
    const qsizetype *placeOf(const QString &id) const { return photos.placeOf(id); }
    // The places of the photos of one order, in that order.
    const QList<qsizetype> &orderPlaces(PhotoOrder order) const { return m_orderPlaces[order]; }
    // The ids of `photoOrder(order)`, made with it (off the main thread for the order the grid shows);
    // the very list of the previous index while the order's ids did not change, so that comparing them
    // costs nothing. Only the orders asked for have their ids (2.4 MB apiece at 100 000 photos).
    QStringList orderIDs(PhotoOrder order) const;

    // The photos in one order. Each order is a list of copies of every photo (some 28 MB at 100 000
    // photos), so an order is made on first use and kept by this index and its copies; the build
    // makes beforehand only the order the previous index was last asked for, which is the one the
    // grid shows. Safe to call from any thread.
    QList<Photo> photoOrder(PhotoOrder order) const;
    bool photoOrderMade(PhotoOrder order) const;

private:
    // `samePhotos`: the photo list equals the previous one, so every id stands where it stood.
    void buildPhotoMap(const Catalog &catalog, const CatalogIndex *previous, bool samePhotos);
    // False when the orders must be re-mapped from the previous index once the photo map is built.
    bool buildPhotoOrders(const Catalog &catalog, const CatalogIndex *previous, bool samePhotos);
    void sortPhotos(const Catalog &catalog, bool lastRecordWins);
    void remapPhotoOrders(const CatalogIndex &previous);
    // The index of a photo list that is the previous one with a few photos changed where they stand
    // (what a whole new catalog after renaming or turning a photo carries): the previous tables with
    // those photos replaced, and the orders with those whose sort keys changed taken out and put back in.
    void patchPhotos(const Catalog &catalog, const CatalogIndex &previous,
                     const std::vector<qsizetype> &changedPlaces);
    // The order `previous` was last asked for, made again here while the build is off the main
    // thread; taken over from `sameRecords` (the previous index, when its photos are this one's to
    // the last code unit) where that one made it.
    void makeAskedOrder(const CatalogIndex *sameRecords, const CatalogIndex *previous);
    QList<Photo> madePhotoOrder(PhotoOrder order) const;
    QStringList madeOrderIDs(PhotoOrder order) const;
    void buildPeopleSearch(const Catalog &catalog);
    void buildPeopleLists(const Catalog &catalog);

    std::optional<QList<PhotoLocation>> m_sourceLocations;
    FaceTables m_faceTables;
    PhotoSearchTexts m_searchTexts;
    PerPhotoOrder<QList<qsizetype>> m_orderPlaces;
    // Whether an order's ids are those of the previous index: the same photos at the same places.
    PerPhotoOrder<bool> m_sameOrderIDs{};

    // Shared by the copies of this index, which may ask from several threads.
    struct MadeOrders
    {
        std::mutex mutex;
        PerPhotoOrder<std::optional<QList<Photo>>> lists;
        PerPhotoOrder<std::optional<QStringList>> ids;
        std::optional<PhotoOrder> lastAsked;
    };
    std::shared_ptr<MadeOrders> m_madeOrders = std::make_shared<MadeOrders>();
};
