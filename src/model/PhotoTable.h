#pragma once

#include "model/IdMap.h"
#include "model/Photo.h"

#include <QList>
#include <QString>

// The photos of one photo list by id, looked up through each id's place in the list rather than kept
// as copies: the table is the list and a map of places, both implicitly shared, so building it copies
// no record and a copy of it is two reference counts. Of a repeated id the last record is found.
class PhotoTable
{
public:
    PhotoTable() = default;
    // `placeOf` maps every id of `list` to the place of its last record.
    PhotoTable(QList<Photo> list, IdMap<qsizetype> placeOf) : m_list(std::move(list)), m_placeOf(std::move(placeOf))
    {
    }
    explicit PhotoTable(QList<Photo> list) : m_list(std::move(list))
    {
        m_placeOf.reserve(m_list.size());
        for (qsizetype place = 0; place < m_list.size(); ++place)
            m_placeOf.insert(m_list[place].id, place);
    }

    // The photo with this id, or null; valid while this table or a copy of it lives.
    const Photo *find(const QString &id) const
    {
        const qsizetype *place = m_placeOf.find(id);
        return place ? &m_list.at(*place) : nullptr;
    }
    Photo value(const QString &id) const
    {
        const Photo *found = find(id);
        return found ? *found : Photo();
    }
    bool contains(const QString &id) const { return m_placeOf.contains(id); }
    // The number of distinct ids.
    qsizetype size() const { return m_placeOf.size(); }
    bool isEmpty() const { return m_placeOf.isEmpty(); }

    const QList<Photo> &list() const { return m_list; }
    const qsizetype *placeOf(const QString &id) const { return m_placeOf.find(id); }
    const IdMap<qsizetype> &places() const { return m_placeOf; }

private:
    QList<Photo> m_list;
    IdMap<qsizetype> m_placeOf;
};
