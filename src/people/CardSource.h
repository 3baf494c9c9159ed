#pragma once

#include "kit/ContextMenuEntry.h"
#include "people/CardPart.h"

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
};
