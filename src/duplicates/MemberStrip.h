#pragma once

#include "model/DuplicateReport.h"

#include <QList>
#include <QScrollArea>
#include <QSet>
#include <functional>
#include <map>
#include <utility>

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
// "В Корзину". Only the cards in view and one on either side are built: a group of thousands of files
// (a look-alike group of a burst or a scanned album) costs what a screenful does, in time and in
// pictures held. A new group builds new cards (fresh zoom, scrolled to the start); a card scrolled
// away and back starts afresh too.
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
    // The cards that meet the band [left, left + width) of the strip, with one more on either side, as
    // a half-open range of members.
    static std::pair<qsizetype, qsizetype> cardsAround(int left, int width, int cardWidth, qsizetype count);

    MemberStrip(Images &images, MemberCardActions actions, QWidget *parent = nullptr);

    // `online` tells for each member whether its original may be read.
    void setGroup(const DuplicateGroup &group, const std::function<bool(const DuplicateMember &)> &online);
    void setMarked(const QSet<QString> &marked);
    const QString &groupId() const { return m_groupId; }
    qsizetype memberCount() const { return m_members.size(); }
    // The cards built now, in the group's order.
    QList<QWidget *> cards() const;

protected:
    // The cards follow the visible area, which also shrinks when a scroll bar appears.
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Card
    {
        QWidget *frame;
        ComparisonImageView *image;
        // The file name, cut to the card's width; the whole name is the tooltip.
        QLabel *name;
        QCheckBox *mark;
        // The height of everything but the image, padding included, at the card's width.
        int texts;
    };
    Card makeCard(qsizetype index);
    // Builds the cards that came into view and lets go of those that left it; whether it built one.
    bool buildCardsInView();
    // Sizes and places the built cards and the strip under them.
    void placeCards();
    void sizeCard(Card &card);
    int cardLeft(qsizetype index) const;

    Images &m_images;
    MemberCardActions m_actions;
    QString m_groupId;
    QList<DuplicateMember> m_members;
    QList<bool> m_online;
    QSet<QString> m_marked;
    std::map<qsizetype, Card> m_built;
    int m_cardWidth = 0;
    // The tallest texts of any card built for this group: the images keep one height as cards come
    // and go, so the strip does not jump while it scrolls.
    int m_textsHeight = 0;
};
