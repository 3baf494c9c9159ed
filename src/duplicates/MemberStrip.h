#pragma once

#include "model/DuplicateReport.h"

#include <QList>
#include <QScrollArea>
#include <QSet>
#include <functional>

class ComparisonImageView;
class Images;
class QCheckBox;
class QLabel;

// What a member card asks of the finder.
struct MemberCardActions
{
    std::function<void(const DuplicateMember &)> reveal;
    std::function<void(const DuplicateMember &)> openLarge;
    std::function<void(const QString &id, bool marked)> setMarked;
};

// The cards of the current group's files side by side, scrolling both ways: each with its zoomable
// image, file name, pixel and byte size, full path, "Показать в файловом менеджере", "Крупно" and the mark
// "В Корзину". A new group builds new cards (fresh zoom, scrolled to the start).
class MemberStrip : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int cardSpacing = 16;
    static constexpr int stripPadding = 8;
    static constexpr int cardPadding = 8;

    // Two cards share a pane of 640 points or more; narrower panes scroll sideways.
    static int cardWidth(int paneWidth);
    // What the pane's height leaves the image once the card's other parts (`cardTexts`, padding
    // included) are in, and never under 180.
    static int imageHeight(int paneHeight, int cardTexts);

    MemberStrip(Images &images, MemberCardActions actions, QWidget *parent = nullptr);

    // `online` tells for each member whether its original may be read.
    void setGroup(const DuplicateGroup &group, const std::function<bool(const DuplicateMember &)> &online);
    void setMarked(const QSet<QString> &marked);
    const QString &groupId() const { return m_groupId; }
    QList<QWidget *> cards() const { return m_cards; }

protected:
    // The cards follow the visible area, which also shrinks when a scroll bar appears.
    bool viewportEvent(QEvent *event) override;

private:
    void sizeCards();

    Images &m_images;
    MemberCardActions m_actions;
    QString m_groupId;
    QList<QWidget *> m_cards;
    QList<ComparisonImageView *> m_imageViews;
    // The file names, cut to the card's width; the whole name is the tooltip.
    QList<QLabel *> m_names;
    QList<std::pair<QString, QCheckBox *>> m_marks;
};
