#pragma once

#include "model/IdMap.h"

#include <QList>
#include <QString>

// The records of one list (photos, faces) by id, looked up through each id's place in the list rather
// than kept as copies: the table is the list and a map of places, both implicitly shared, so building
// it copies no record and a copy of it is two reference counts. Of a repeated id the last record is
// found.
template <typename Record> class RecordTable
{
public:
    RecordTable() = default;
    // `placeOf` maps the ids of `list` that the table holds to the place of their last record.
    RecordTable(QList<Record> list, IdMap<qsizetype> placeOf)
        : m_list(std::move(list)), m_placeOf(std::move(placeOf))
    {
    }
    explicit RecordTable(QList<Record> list) : m_list(std::move(list))
    {
        m_placeOf.reserve(m_list.size());
        // Read through at(): the list's non-const operator[] would copy every record of the shared list.
        for (qsizetype place = 0; place < m_list.size(); ++place)
            m_placeOf.insert(m_list.at(place).id, place);
    }

    // The record with this id, or null; valid while this table or a copy of it lives.
    const Record *find(const QString &id) const
    {
        const qsizetype *place = m_placeOf.find(id);
        return place ? &m_list.at(*place) : nullptr;
    }
    Record value(const QString &id) const
    {
        const Record *found = find(id);
        return found ? *found : Record();
    }
    bool contains(const QString &id) const { return m_placeOf.contains(id); }
    // The number of distinct ids.
    qsizetype size() const { return m_placeOf.size(); }
    bool isEmpty() const { return m_placeOf.isEmpty(); }

    const QList<Record> &list() const { return m_list; }
    const qsizetype *placeOf(const QString &id) const { return m_placeOf.find(id); }
    const IdMap<qsizetype> &places() const { return m_placeOf; }

private:
    QList<Record> m_list;
    IdMap<qsizetype> m_placeOf;
};
