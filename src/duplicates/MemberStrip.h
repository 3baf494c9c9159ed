#pragma once

#include "model/DuplicateReport.h"

#include <QList>
#include <QScrollArea>
#include <QSet>
#include <functional>

class ComparisonImageView;
class Images;
class QCheckBox;

// What a member card asks of the finder.
struct MemberCardActions
{
    std::function<void(const DuplicateMember &)> reveal;
    std::function<void(const DuplicateMember &)> openLarge;
    std::function<void(const QString &id, bool marked)> setMarked;
};

// The cards of the current group's files side by side, scrolling both ways: each with its zoomable
// image, file name, pixel and byte size, full path, "Показать в Finder", "Крупно" and the mark
// "В Корзину". A new group builds new cards (fresh zoom, scrolled to the start).
class MemberStrip : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int cardSpacing = 16;
    static constexpr int stripPadding = 8;

    // Two cards share a pane of 640 points or more; narrower panes scroll sideways.
    static int cardWidth(int paneWidth);
    static int imageHeight(int paneHeight);

    MemberStrip(Images &images, MemberCardActions actions, QWidget *parent = nullptr);

    // `online` tells for each member whether its original may be read.
    void setGroup(const DuplicateGroup &group, const std::function<bool(const DuplicateMember &)> &online);
    void setMarked(const QSet<QString> &marked);
    const QString &groupId() const { return m_groupId; }
    QList<QWidget *> cards() const { return m_cards; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void sizeCards();

    Images &m_images;
    MemberCardActions m_actions;
    QString m_groupId;
    QList<QWidget *> m_cards;
    QList<ComparisonImageView *> m_imageViews;
    QList<std::pair<QString, QCheckBox *>> m_marks;
};
