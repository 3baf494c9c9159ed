#pragma once

#include "sidebar/SidebarRow.h"

#include <QList>
#include <QSet>
#include <QWidget>

// A column of sidebar rows painted from their values: navigation and item rows, folder rows with
// their menu button, group headers. It paints only the rows in the exposed area, so a section of
// thousands of albums or people costs no widget per row, and a new list that equals the shown one
// changes nothing.
class SidebarList : public QWidget
{
    Q_OBJECT
public:
    explicit SidebarList(QWidget *parent = nullptr);

    // Answers whether the rows changed.
    bool setRows(QList<SidebarRow> rows);
    const QList<SidebarRow> &rows() const { return m_rows; }

    QRect rowRect(int index) const;
    // The folder row's menu button.
    QRect menuButtonRect(int index) const;
    // The row under a point, or -1.
    int rowAt(const QPoint &point) const;
    // The waiting-faces badge of an item row; empty when it shows none.
    QRect pendingBadgeRect(int index) const;

    // The row that has the keyboard: arrows move it, Return and Space activate it, the menu key opens
    // its menu. -1 before the list first takes focus.
    int currentRow() const { return m_current; }
    void setCurrentRow(int index);
    void activate(int index);
    // The row's menu under its menu button (`atButton`, folder rows) or at the row.
    void openMenu(int index, bool atButton);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static int rowHeight(SidebarRow::Kind kind);

Q_SIGNALS:
    // A click on the row (not on a folder's menu button).
    void activated(int index);
    // The row's menu, at a global position: its context menu or its menu button.
    void menuRequested(int index, const QPoint &globalPosition);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void paintItem(QPainter &painter, const SidebarRow &row, const QRect &rect) const;
    void paintFolder(QPainter &painter, const SidebarRow &row, const QRect &rect, const QRect &button) const;
    void paintGroup(QPainter &painter, const SidebarRow &row, const QRect &rect) const;
    // `title` cut to `width` as painted; a title painted cut gives its row a tooltip of the whole.
    QString shownTitle(const QFontMetrics &metrics, const QString &title, int width) const;
    void paintFocusRing(QPainter &painter, const QRect &rect) const;

    QList<SidebarRow> m_rows;
    // Each row's top; one more entry holds the total height.
    QList<int> m_tops;
    int m_pressed = -1;
    int m_current = -1;
    // The titles painted cut, whose rows tell the whole title in their tooltip.
    mutable QSet<QString> m_cutTitles;
};
