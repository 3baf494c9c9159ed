#pragma once

#include "model/CatalogIndex.h"
#include "model/Face.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// One person's faces in display order, remembered for the index revision, person and sort choice of
// the last call; asking for another confirmation state only picks another section of that list.
class PersonFaceListCache
{
public:
    // A named person's faces: confirmed first, each group in the photo order chosen. An unnamed group
    // (or an unknown id) keeps the index's order. `state` picks the faces of one `confirmed` value.
    QList<Face> faces(const CatalogIndex &index, const QString &person, PhotoOrder order,
                      std::optional<qint64> state = std::nullopt);

private:
    struct Key
    {
        QUuid revision;
        QString person;
        PhotoOrder order = PhotoOrder::NameAscending;

        friend bool operator==(const Key &, const Key &) = default;
    };

    static QList<Face> ordered(const CatalogIndex &index, const QString &person, PhotoOrder order);

    std::optional<Key> m_key;
    QList<Face> m_ordered;
    QHash<qint64, QList<Face>> m_sections;
};
