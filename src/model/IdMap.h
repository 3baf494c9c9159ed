#pragma once

#include "model/CanonicalText.h"

#include <QHash>
#include <QList>
#include <QString>

// A table by id. Ids are equal when canonically equivalent, so every key goes through its composed
// form on the way in and on every look-up; callers never have to remember to compose.
template <typename T> class IdMap
{
public:
    using Hash = QHash<QString, T>;

    void reserve(qsizetype size) { m_items.reserve(size); }
    // A later value for the same id replaces the earlier one.
    void insert(const QString &id, const T &value) { m_items.insert(CanonicalText::key(id), value); }
    void insert(const QString &id, T &&value) { m_items.insert(CanonicalText::key(id), std::move(value)); }
    T &operator[](const QString &id) { return m_items[CanonicalText::key(id)]; }
    void remove(const QString &id) { m_items.remove(CanonicalText::key(id)); }

    // The value for the id, or null; valid until this map changes.
    const T *find(const QString &id) const
    {
        const auto it = m_items.constFind(CanonicalText::key(id));
        return it == m_items.cend() ? nullptr : &it.value();
    }
    T value(const QString &id) const
    {
        const T *found = find(id);
        return found ? *found : T();
    }
    bool contains(const QString &id) const { return m_items.contains(CanonicalText::key(id)); }
    qsizetype size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }

    // Iteration yields the composed ids as keys.
    typename Hash::const_iterator begin() const { return m_items.cbegin(); }
    typename Hash::const_iterator end() const { return m_items.cend(); }
    typename Hash::iterator begin() { return m_items.begin(); }
    typename Hash::iterator end() { return m_items.end(); }

    friend bool operator==(const IdMap &a, const IdMap &b) { return a.m_items == b.m_items; }

private:
    Hash m_items;
};
