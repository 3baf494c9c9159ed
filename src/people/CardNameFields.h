#pragma once

#include "people/CardPart.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>

class NameAutocomplete;
class QRect;
class QWidget;

// The name fields of a card grid: one text field over each field part of the cards in view, kept
// while its card stays in view (so typing survives a scroll) and dropped once it leaves. A field is
// known by its card's key and its part's action.
class CardNameFields : public QObject
{
    Q_OBJECT
public:
    struct Handlers
    {
        // The user typed in the field of `owner`'s card.
        std::function<void(const QString &owner, CardAction action, const QString &text)> edited;
        // The user pressed Return in a field; `key` is the field's.
        std::function<void(const QString &key, CardAction action, const QString &text)> submitted;
    };

    CardNameFields(QWidget &viewport, Handlers handlers);

    static QString key(const QString &cardKey, CardAction action);
    // The names every field offers.
    void setNames(const QList<QString> &names);
    NameAutocomplete *field(const QString &key) const { return m_fields.value(key).data(); }

    // A pass places the fields of the cards in view; those not placed again by `endPass` go.
    void beginPass() { m_placed.clear(); }
    // Shows the field `key` for `part` at `geometry` (viewport pixels); false when there is none yet.
    bool place(const QString &key, const CardPart &part, const QRect &geometry);
    // Makes the field `key` of `owner`'s card, showing `typed`, and places it.
    void add(const QString &key, const QString &owner, const CardPart &part, const QString &typed,
             const QRect &geometry);
    void endPass();

private:
    QWidget &m_viewport;
    Handlers m_handlers;
    QHash<QString, QPointer<NameAutocomplete>> m_fields;
    QList<QString> m_names;
    QSet<QString> m_placed;
};
