#pragma once

#include <QListWidget>
#include <QRect>
#include <QStyledItemDelegate>

// The list of settlements proposed under the city field: one row per proposal, the settlement's name
// and under it, smaller and in the secondary colour, its region and country, 8 pixels around them;
// the rows touch, on the text background inside a thin rounded grey border.
class CityProposalList : public QListWidget
{
    Q_OBJECT

public:
    // Where a row's two lines go, from the row's rectangle and the two lines' heights.
    struct Row
    {
        static constexpr int padding = 8;
        static constexpr int subtitlePixels = 13;

        QRect title;
        // Empty when the proposal has no subtitle.
        QRect subtitle;

        static Row of(const QRect &row, int titleHeight, int subtitleHeight);
        static int height(int titleHeight, int subtitleHeight);
    };

    static constexpr int subtitleRole = Qt::UserRole + 1;
    static constexpr int borderRadius = 5;

    explicit CityProposalList(QWidget *parent = nullptr);

    void setProposals(const QList<std::pair<QString, QString>> &titlesAndSubtitles);
    // The height of all rows and the border: the list shows every proposal without scrolling.
    int fittedHeight() const;

protected:
    bool event(QEvent *event) override;
};

// Paints one proposal row as the list lays it out.
class CityProposalDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QFont subtitleFont(const QFont &titleFont);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
