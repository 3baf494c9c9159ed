#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>

// One wrapping toolbar of several titled groups of controls. Items keep their ideal size and run on
// in lines like `ClassicActionFlow`, with three additions that let a narrow column hold many groups
// without a box per group:
// - a group starts further from the item before it than items inside a group are apart;
// - an item that keeps with the next (a group's title) never ends a line: it wraps with it;
// - a hidden item may keep its room (the selection's actions, shown while photos are ticked), so
//   showing it later moves nothing: its group then stands whole on one line. A group too wide for
//   one line gives that room up and takes it only once the item is shown, like any other.
// Items of a line are centred on the line's middle, so a text lines up with the buttons beside it.
//
// Given a height limit, the flow keeps to it: the items that would make it taller are collapsed, from
// the last one back, and the overflow control (a menu button that offers them) ends the last line
// instead. The items keep their order: the menu holds the tail of the toolbar. The limit may depend on
// the width: it is asked at the width the flow is measured or laid out at, so the height a holder is
// told for a width is the height the flow takes there, whatever order sizes change in.
class GroupedActionFlow : public QLayout
{
    Q_OBJECT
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
    };

    // Where each item lies in a width starting at the origin; an item given no room (a hidden item of
    // a group too wide for one line) gets a null rectangle. `size` is the width and the lines' height.
    struct Placement
    {
        QList<QRect> frames;
        QSize size;
        // The items from here on are collapsed (null frames) and `overflow` ends the last line; -1
        // while every item fits.
        qsizetype collapsedFrom = -1;
        QRect overflow;
        friend bool operator==(const Placement &, const Placement &) = default;
    };
    static Placement place(const QList<Item> &items, int width);
    // Within `heightLimit`, collapsing items for an overflow control of size `overflow`. A limit lower
    // than that of the first line with the control keeps that line.
    static Placement place(const QList<Item> &items, int width, int heightLimit, QSize overflow);

    explicit GroupedActionFlow(QWidget *parent = nullptr);
    ~GroupedActionFlow() override;

    void addWidget(QWidget *widget, bool startsGroup, bool keepsWithNext = false);
    // While `reserved`, `widget` keeps its room also when hidden (see the class comment).
    void setReserved(QWidget *widget, bool reserved);
    // Whether `widget` is to be shown; the flow hides it besides while it is collapsed. (Showing and
    // hiding the widget itself is followed too, but a collapsed widget is hidden already.)
    void setShown(QWidget *widget, bool shown);
    // The control that stands for the collapsed items, shown only while there are any.
    void setOverflowControl(QWidget *control);
    QWidget *overflowControl() const;
    // No limit by default. The caller invalidates the flow when what its limit follows changes.
    void setHeightLimit(std::function<int(int width)> limit);
    // The same limit at every width.
    void setHeightLimit(int height);
    // The height at the width under the lowest limit: one line, ending with the overflow control.
    int leastHeightForWidth(int width) const;

    struct Collapsed
    {
        QWidget *widget;
        bool startsGroup;
        bool keepsWithNext;
    };
    // The items collapsed at the present geometry, in order.
    QList<Collapsed> collapsed() const;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    // Also the layout that holds it: a box layout keeps the heights it asked for a width until then.
    void invalidate() override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry
    {
        QLayoutItem *item;
        bool startsGroup = false;
        bool keepsWithNext = false;
        bool reserved = false;
        // What its owner wants; the widget may be hidden besides, collapsed.
        bool shown = true;
        bool collapsed = false;
    };
    // The entries that take part: shown ones and hidden reserved ones.
    QList<qsizetype> taking() const;
    QList<Item> items(const QList<qsizetype> &taking) const;
    QSize overflowSize() const;
    Placement placed(const QList<Item> &items, int width) const;
    // Shows or hides a widget on the flow's own account, which its owner's wish does not follow.
    void apply(QWidget *widget, bool visible);
    void placeUntilSettled();
    void placeItems(const QRect &rect);

    // A layout that keeps changing as its controls show would otherwise place for ever.
    static constexpr int maximumPlacingPasses = 4;

    QList<Entry> m_entries;
    QLayoutItem *m_overflow = nullptr;
    std::function<int(int width)> m_heightLimit;
    bool m_applying = false;
    bool m_placing = false;
    bool m_placeAgain = false;
};
