#pragma once

#include "duplicates/GroupListLayout.h"
#include "model/DuplicateReport.h"

#include <QAbstractScrollArea>
#include <QSet>
#include <optional>

// The list of shown groups: one row per group with its title, count and first file name, and the
// number of its marked files; the current group on a tinted ground. Only the rows in view are drawn,
// so a report of thousands of groups scrolls as lightly as a short one.
class GroupListView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int padding = 10;
    static constexpr int lineSpacing = 5;
    // A group's summary as drawn in `width`: one line, or two broken between words where the words
    // allow (a single over-long file name breaks where it must), the second elided.
    static QStringList summaryLines(const QString &summary, const QFont &font, int width);

    explicit GroupListView(QWidget *parent = nullptr);

    // Measures the rows again only when the groups, the marks or the width changed.
    void setGroups(const QList<DuplicateGroup> &groups, const QSet<QString> &marked,
                   const QString &currentId);
    // Scrolls the group's row into view, without animation.
    void scrollToGroup(const QString &id);

    const GroupListLayout &layout() const { return m_layout; }
    const QList<DuplicateGroup> &groups() const { return m_groups; }
    // The row's rectangle in viewport coordinates.
    QRect rowRect(qsizetype row) const;

    QSize sizeHint() const override { return {230, 300}; }

Q_SIGNALS:
    void groupClicked(const QString &id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void relayout();

    QList<DuplicateGroup> m_groups;
    // The one-line width of each row's summary, measured when the groups change.
    QStringList m_summaries;
    QList<int> m_summaryWidths;
    QSet<QString> m_marked;
    QString m_currentId;
    GroupListLayout m_layout;
    int m_laidOutWidth = -1;
};
