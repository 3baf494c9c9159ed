#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// Where the items of a wrapping toolbar of titled groups lie (`GroupedActionFlow` lays its widgets
// out by it), computed from their sizes alone. Items keep their ideal size and run on in lines, a line
// ending where the next item would pass the width:
// - a group starts further from the item before it than items inside a group are apart;
// - an item that keeps with the next (a group's title) never ends a line: it wraps with it (but for
//   the title of a group that keeps room, below);
// - a hidden item may keep its room, so showing it later moves nothing: its group then stands whole
//   on one line. A group too wide for one line whose title fits at the end of the line before ends
//   that line with its title and stands whole on the next, its room kept; where the title does not
//   fit there either, the group gives that room up and flows like any other;
// Items of a line are centred on the line's middle, so a text lines up with the buttons beside it.
// Under a height limit the whole lines that fit are kept and the items of the lines after them
// collapse, so what has no room goes from the end back; the first line always stays, and so does
// every line up to an item that stays in sight.
class ActionFlowLines
{
public:
    static constexpr int itemSpacing = 8;
    static constexpr int groupSpacing = 22;
    static constexpr int lineSpacing = 6;

    struct Item
    {
        QSize size;
        bool startsGroup = false;
        bool keepsWithNext = false;
        // Its group keeps its room, shown or hidden, when the whole group fits on one line.
        bool reserved = false;
        bool hidden = false;
        // Never collapsed: the lines up to it stay whatever the limit.
        bool staysInSight = false;
    };

    // Where each item lies in a width starting at the origin; an item given no room (a hidden item of
    // a group too wide for one line) gets a null rectangle. `size` is the widest line's width and the
    // height of the lines kept.
    struct Placement
    {
        QList<QRect> frames;
        QSize size;
        // The items from here on are collapsed (null frames); -1 while every item fits.
        qsizetype collapsedFrom = -1;
        friend bool operator==(const Placement &, const Placement &) = default;
    };
    static Placement place(const QList<Item> &items, int width);
    // Within `heightLimit`, collapsing the lines that pass it but for those that must stay.
    static Placement place(const QList<Item> &items, int width, int heightLimit);
    // The least width the shown items need: the widest of them with the items it keeps with; all else
    // may wrap and hidden items give their room up.
    static int narrowest(const QList<Item> &items);
};
