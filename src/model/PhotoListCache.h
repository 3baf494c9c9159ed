#pragma once

#include "model/Album.h"
#include "model/CatalogIndex.h"
#include "model/Photo.h"
#include "model/PhotoOrder.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

// The grid's photo list and the list the strip of shooting years counts, filtered by folder, joint
// people, album, year and search text, each remembered under all of its inputs and the index's
// revision. The filter is one pass over a list the index has already sorted (or the catalog's own).
//
// The memo keys hold their inputs field by field; joined into one text they could collide (an id or a
// search text holding the separator would pass for another filter).
class PhotoListCache
{
public:
    QList<Photo> photos(const CatalogIndex &index, const QString &search, const std::optional<QString> &root,
                        PhotoOrder order, const QSet<QString> &people, const std::optional<Album> &album,
                        const std::optional<QString> &year);
    // The same filters without year and order, in the catalog's order: the year strip only counts them,
    // and no sorted copy of every photo is made for it.
    QList<Photo> yearPhotos(const CatalogIndex &index, const QString &search,
                            const std::optional<QString> &root, const QSet<QString> &people,
                            const std::optional<Album> &album);

private:
    struct FilterKey
    {
        QUuid revision;
        std::optional<QString> root;
        QList<QString> people; // sorted
        std::optional<QString> album;
        QString search;

        friend bool operator==(const FilterKey &, const FilterKey &) = default;
    };
    struct Key
    {
        FilterKey filter;
        PhotoOrder order = PhotoOrder::NameAscending;
        std::optional<QString> year;

        friend bool operator==(const Key &, const Key &) = default;
    };

    static FilterKey filterKey(const CatalogIndex &index, const QString &search,
                               const std::optional<QString> &root, const QSet<QString> &people,
                               const std::optional<Album> &album);
    static QList<Photo> matches(const CatalogIndex &index, const QString &search,
                                const std::optional<QString> &root, const QSet<QString> &people,
                                const std::optional<Album> &album, const std::optional<QString> &year,
                                std::optional<PhotoOrder> order);

    std::optional<Key> m_key;
    QList<Photo> m_value;
    std::optional<FilterKey> m_yearKey;
    QList<Photo> m_yearValue;
};
