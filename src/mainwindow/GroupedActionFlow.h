#pragma once

#include "mainwindow/ActionFlowLines.h"

#include <QLayout>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>

// One wrapping toolbar of several titled groups of controls, laid out in lines as `ActionFlowLines`
// places them, so a narrow column holds many groups without a box per group. A hidden control may keep
// its room (the selection's actions, shown while photos are ticked), so showing it later moves
// nothing; a control wider than a line that wraps its text (height for width) takes the line's width,
// so a long name is shown whole rather than cut.
//
// Given a height limit, the flow hides the controls of the lines that collapse. The overflow control,
// which the owner places and the flow shows only while anything is collapsed, offers that tail in
// order. The limit is asked at the width the flow is measured or laid out at, so the height a holder
// is told for a width is the height the flow takes there, whatever order sizes change in.
class GroupedActionFlow : public QLayout
{
    Q_OBJECT
public:
    explicit GroupedActionFlow(QWidget *parent = nullptr);
    ~GroupedActionFlow() override;

    void addWidget(QWidget *widget, bool startsGroup, bool keepsWithNext = false);
    // While `reserved`, `widget` keeps its room also when hidden (see the class comment).
    void setReserved(QWidget *widget, bool reserved);
    void setStaysInSight(QWidget *widget);
    // Whether `widget` is to be shown; the flow hides it besides while it is collapsed. (Showing and
    // hiding the widget itself is followed too, but a collapsed widget is hidden already.)
    void setShown(QWidget *widget, bool shown);
    // The control that stands for the collapsed items, shown only while there are any. The owner
    // places it; the flow only shows and hides it.
    void setOverflowControl(QWidget *control);
    // No limit by default (or when given none). The caller invalidates the flow when what its limit
    // follows changes.
    void setHeightLimit(std::function<int(int width)> limit);
    // The height of its first line at the width: the least it takes, but for items that stay in sight.
    int firstLineHeight(int width) const;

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
        bool staysInSight = false;
        // What its owner wants; the widget may be hidden besides, collapsed.
        bool shown = true;
        bool collapsed = false;
    };
    // The entries that take part: shown ones and hidden reserved ones.
    QList<qsizetype> taking() const;
    // Their items for a line `width` wide: an item that wraps its text is narrowed to the line.
    QList<ActionFlowLines::Item> items(const QList<qsizetype> &taking, int width) const;
    ActionFlowLines::Placement placed(const QList<ActionFlowLines::Item> &items, int width) const;
    // Shows or hides a widget on the flow's own account, which its owner's wish does not follow.
    void apply(QWidget *widget, bool visible);
    void placeUntilSettled();
    void placeItems(const QRect &rect);

    // A layout that keeps changing as its controls show would otherwise place for ever.
    static constexpr int maximumPlacingPasses = 4;

    QList<Entry> m_entries;
    QPointer<QWidget> m_overflow;
    std::function<int(int width)> m_heightLimit;
    bool m_applying = false;
    bool m_placing = false;
    bool m_placeAgain = false;
};
