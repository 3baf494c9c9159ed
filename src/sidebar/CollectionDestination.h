#pragma once

#include "model/CanonicalText.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

// The existing album an editor's picker chose, by id; empty stands for a new album. Saving into it
// needs that album in the present catalog: one that left is forgotten rather than saved as a new one.
template <typename Item> class CollectionDestination
{
public:
    const QString &id() const { return m_id; }
    void set(const QString &id) { m_id = id; }
    bool isEmpty() const { return m_id.isEmpty(); }

    std::optional<Item> find(const QList<Item> &items) const
    {
        if (m_id.isEmpty())
            return std::nullopt;
        for (const Item &item : items)
            if (CanonicalText::equal(item.id, m_id))
                return item;
        return std::nullopt;
    }
    void forgetUnlessIn(const QList<Item> &items)
    {
        if (!find(items))
            m_id.clear();
    }
    // An idle store and either the chosen album in the catalog or, with none chosen, a typed name.
    bool allowsSave(const QList<Item> &items, const QString &name, bool busy) const
    {
        if (busy)
            return false;
        return m_id.isEmpty() ? !name.trimmed().isEmpty() : find(items).has_value();
    }
    // The id and name a save sends: the chosen album's own, else the draft's album and the typed name.
    std::pair<QString, QString> target(const QList<Item> &items, const QString &draftID,
                                       const QString &name) const
    {
        if (const auto item = find(items))
            return {item->id, item->name};
        return {draftID, name};
    }

private:
    QString m_id;
};
