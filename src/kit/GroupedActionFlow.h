#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

// One wrapping toolbar of several titled groups of controls. Items keep their ideal size and run on
// in lines like `ClassicActionFlow`, with three additions that let a narrow column hold many groups
// without a box per group:
// - a group starts further from the item before it than items inside a group are apart;
// - an item that keeps with the next (a group's title) never ends a line: it wraps with it;
// - a hidden item may keep its room (the selection's actions, shown while photos are ticked), so
//   showing it later moves nothing: its group then stands whole on one line. A group too wide for
//   one line gives that room up and takes it only once the item is shown, like any other.
// Items of a line are centred on the line's middle, so a text lines up with the buttons beside it.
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
        friend bool operator==(const Placement &, const Placement &) = default;
    };
    static Placement place(const QList<Item> &items, int width);

    explicit GroupedActionFlow(QWidget *parent = nullptr);
    ~GroupedActionFlow() override;

    void addWidget(QWidget *widget, bool startsGroup, bool keepsWithNext = false);
    // While `reserved`, `widget` keeps its room also when hidden (see the class comment).
    void setReserved(QWidget *widget, bool reserved);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    struct Entry
    {
        QLayoutItem *item;
        bool startsGroup = false;
        bool keepsWithNext = false;
        bool reserved = false;
    };
    // The entries that take part: shown ones and hidden reserved ones.
    QList<qsizetype> taking() const;
    QList<Item> items(const QList<qsizetype> &taking) const;

    QList<Entry> m_entries;
};
