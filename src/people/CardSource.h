#pragma once

#include "kit/ContextMenuEntry.h"
#include "people/CardPart.h"

#include <QHash>
#include <QList>
#include <QString>

// The cards a CardGridView shows: how many, what each holds at a width, and what a click, a field's
// Return or a context-menu entry on one asks for.
class CardSource
{
public:
    virtual ~CardSource() = default;

    virtual qsizetype count() const = 0;
    // A wide item takes a row of its own (a section's header).
    virtual bool wide(qsizetype) const { return false; }
    virtual CardContent content(qsizetype index, double width) const = 0;
    // Stays the same while the card stands for the same thing; a field typed into keeps its text only
    // while its card keeps its key.
    virtual QString key(qsizetype index) const = 0;
    virtual void activate(qsizetype index, CardAction action, const QString &fieldText) = 0;
    virtual QList<ContextMenuEntry> menu(qsizetype) const { return {}; }

    // What a name typed into a card's field belongs to (a face, a group). The text is kept here under
    // it, not in the field, so it survives the card scrolling out of view or being drawn anew.
    virtual QString fieldOwner(qsizetype index) const { return key(index); }
    QString typedText(const QString &owner, CardAction action) const
    {
        return m_typedTexts.value(typedKey(owner, action));
    }
    void setTypedText(const QString &owner, CardAction action, const QString &text)
    {
        if (text.isEmpty())
            m_typedTexts.remove(typedKey(owner, action));
        else
            m_typedTexts.insert(typedKey(owner, action), text);
    }

protected:
    void forgetTypedTexts() { m_typedTexts.clear(); }
    // Forgets what was typed for the owners gone(owner) picks.
    template <typename Gone> void forgetTypedTexts(Gone gone)
    {
        m_typedTexts.removeIf([&gone](QHash<QString, QString>::iterator typed) {
            return gone(typed.key().left(typed.key().lastIndexOf(QLatin1Char('#'))));
        });
    }

private:
    static QString typedKey(const QString &owner, CardAction action)
    {
        return owner + QLatin1Char('#') + QString::number(int(action));
    }
    QHash<QString, QString> m_typedTexts;
};
