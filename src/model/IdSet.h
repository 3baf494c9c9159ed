/*
 * Keeps a hash set of ids in which each insertion and look-up first passes the id through
 * CanonicalText::key. Since both sides of a union, intersection or comparison already hold
 * composed forms, those work on the raw sets directly.
 */
#pragma once

#include "model/CanonicalText.h"

#include <QSet>
#include <QString>

// A set of ids compared by canonical equivalence; it holds the composed forms.
class IdSet
{
public:
    IdSet() = default;
    IdSet(std::initializer_list<QString> ids)
    {
        for (const QString &id : ids)
            insert(id);
    }
    template <typename Container> static IdSet of(const Container &ids)
    {
        IdSet set;
        // An upper bound: equivalent ids collapse into one entry, so the set may end up smaller.
        set.m_ids.reserve(qsizetype(ids.size()));
        for (const QString &id : ids)
            set.insert(id);
        return set;
    }

    void insert(const QString &id) { m_ids.insert(CanonicalText::key(id)); }
    bool contains(const QString &id) const { return m_ids.contains(CanonicalText::key(id)); }
    qsizetype size() const { return m_ids.size(); }
    bool isEmpty() const { return m_ids.isEmpty(); }
    // Changes this set in place and returns it for chaining; the other set is left as it was.
    IdSet &unite(const IdSet &other)
    {
        m_ids.unite(other.m_ids);
        return *this;
    }
    IdSet &intersect(const IdSet &other)
    {
        m_ids.intersect(other.m_ids);
        return *this;
    }

    // Yields composed forms in no particular order, not the spellings that were inserted.
    QSet<QString>::const_iterator begin() const { return m_ids.cbegin(); }
    QSet<QString>::const_iterator end() const { return m_ids.cend(); }

    friend bool operator==(const IdSet &, const IdSet &) = default;

private:
    QSet<QString> m_ids;
};
