#pragma once

#include <QList>

// Where each row of the group list lies: rows of given heights stacked with a fixed spacing. Finding
// the rows in view is a binary search, so a scroll step costs the same for ten groups or ten thousand.
class GroupListLayout
{
public:
    static constexpr int spacing = 10;

    GroupListLayout() = default;
    explicit GroupListLayout(const QList<int> &heights);

    qsizetype count() const { return m_tops.size(); }
    int top(qsizetype row) const { return m_tops[row]; }
    int height(qsizetype row) const { return m_heights[row]; }
    int contentHeight() const;
    // The row under `y`, or -1 between rows and outside the list.
    qsizetype rowAt(int y) const;
    // The first and one past the last row that meet the band from `top`, `height` high.
    std::pair<qsizetype, qsizetype> visibleRows(int top, int height) const;
    // The smallest scroll change that brings `row` wholly into a viewport at `scroll`, `viewport` high.
    int scrollToShow(qsizetype row, int scroll, int viewport) const;

private:
    QList<int> m_heights;
    QList<int> m_tops;
};
