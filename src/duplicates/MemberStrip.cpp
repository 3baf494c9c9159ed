/*
 * Shows a group's members as a row of cards and builds widgets just for a window of cards around
 * the visible band. A new group and a viewport resize both lead to placeCards(), which settles the
 * card width, lets buildCardsInView() add and drop cards, and then gives the built cards one
 * shared image height. A horizontal scroll calls buildCardsInView() first and lays out again if
 * that built a card. m_built maps member indexes to their cards, while marks and online flags are
 * kept outside the cards, so a card built again after scrolling gets them back.
 */
#include "duplicates/MemberStrip.h"

#include "duplicates/ComparisonImageView.h"
#include "duplicates/DuplicateFilePath.h"
#include "duplicates/DuplicateTexts.h"
#include "kit/DesignFont.h"
#include "kit/PlainToolTip.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The whole file name of a card's name label, which shows it elided to the card's width.
constexpr const char *fullNameProperty = "fullFileName";

// A card on the control ground with rounded corners.
class MemberCard : public QFrame
{
public:
    explicit MemberCard(QWidget *parent) : QFrame(parent)
    {
        setObjectName(QStringLiteral("duplicateMemberCard"));
        setStyleSheet(
            QStringLiteral("#duplicateMemberCard { background: palette(base); border-radius: 7px; }"));
    }
};

} // namespace

// A pane of 640 gives (640 - 40) / 2 = 300, the lower bound; a pane of 1000 gives 480.
int MemberStrip::cardWidth(int paneWidth)
{
    return std::max(300, int((paneWidth - 40) * 0.5));
}

// A pane of 700 with 200 of texts leaves 700 - 16 - 200 = 484. Where the floor of 180 applies, the
// strip grows taller than the pane and scrolls vertically.
int MemberStrip::imageHeight(int paneHeight, int cardTexts)
{
    return std::max(180, paneHeight - 2 * stripPadding - cardTexts);
}

// With cards of 300 the step is 316; a band from 1000, 640 wide, gives first = 992 / 316 - 1 = 2
// and end = 1632 / 316 + 2 = 7: cards 3 to 5 are in view, 2 and 6 are the spares.
std::pair<qsizetype, qsizetype> MemberStrip::cardsAround(int left, int width, int cardWidth, qsizetype count)
{
    const int step = cardWidth + cardSpacing;
    if (count <= 0 || step <= 0)
        return {0, 0};
    const qsizetype first = std::max<qsizetype>(0, (left - stripPadding) / step - 1);
    const qsizetype end = std::min<qsizetype>(count, (left + width - stripPadding) / step + 2);
    // A band past the last card would put first beyond end; the smaller of the two makes that an
    // empty range.
    return {std::min(first, end), end};
}

MemberStrip::MemberStrip(Images &images, MemberCardActions actions, QWidget *parent)
    : QScrollArea(parent), m_images(images), m_actions(std::move(actions))
{
    setFrameShape(QFrame::NoFrame);
    // placeCards() sets the strip's size itself; a resizable widget would be stretched to the
    // viewport instead.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMinimumWidth(550);
    // A wheel or a drag of the bar moves by about a card.
    horizontalScrollBar()->setSingleStep(60);
}

void MemberStrip::setGroup(const DuplicateGroup &group,
                           const std::function<bool(const DuplicateMember &)> &online)
{
    m_groupId = group.id;
    m_members = group.members;
    m_online.clear();
    for (const DuplicateMember &member : group.members)
        m_online.append(online(member));
    // The map holds plain pointers to cards owned by the old strip, so it is emptied before that
    // strip is given up.
    m_built.clear();
    m_textsHeight = 0;
    // The old strip and its cards go with the events they may still be handling (a click that chose
    // another group).
    if (QWidget *old = takeWidget())
        old->deleteLater();
    // setWidget() deletes a widget that is still set at once, which is why the old one was taken
    // out first.
    setWidget(new QWidget);
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    placeCards();
}

QList<QWidget *> MemberStrip::cards() const
{
    QList<QWidget *> cards;
    for (const auto &[index, card] : m_built)
        cards.append(card.frame);
    return cards;
}

// Needs the strip widget and a known m_cardWidth. The card comes back measured but neither placed
// nor shown; placeCards() does both.
MemberStrip::Card MemberStrip::makeCard(qsizetype index)
{
    const DuplicateMember &member = m_members[index];
    auto *card = new MemberCard(widget());
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    column->setSpacing(9);
    auto *image = new ComparisonImageView(member, m_online[index], m_images, card);
    column->addWidget(image);
    auto *name = new QLabel(card);
    // Left to itself, QLabel would read a name that looks like markup as rich text.
    name->setTextFormat(Qt::PlainText);
    name->setFont(DesignFont::pixels(17, QFont::Medium));
    name->setToolTip(plainToolTip(DuplicateTexts::fileName(member.path)));
    name->setProperty(fullNameProperty, DuplicateTexts::fileName(member.path));
    column->addWidget(name);
    auto *size = new QLabel(DuplicateTexts::sizeLine(member), card);
    size->setTextFormat(Qt::PlainText);
    size->setFont(DesignFont::pixels(14));
    column->addWidget(size);
    column->addWidget(new DuplicateFilePath(member.path, card));
    auto *buttons = new QHBoxLayout;
    auto *reveal = new QPushButton(QStringLiteral("Показать в файловом менеджере"), card);
    auto *large = new QPushButton(QStringLiteral("Крупно"), card);
    buttons->addWidget(reveal);
    buttons->addWidget(large);
    buttons->addStretch(1);
    column->addLayout(buttons);
    auto *mark = new QCheckBox(QStringLiteral("В Корзину"), card);
    mark->setChecked(m_marked.contains(member.id));
    column->addWidget(mark);
    // The member is captured by value, because m_members may be replaced while this card still
    // awaits its deletion.
    connect(reveal, &QPushButton::clicked, this, [this, member] { m_actions.reveal(member); });
    connect(large, &QPushButton::clicked, this, [this, member] { m_actions.openLarge(member); });
    // clicked comes from the user's action and not from setChecked(), so setMarked() can update
    // the box without calling the action back.
    connect(mark, &QCheckBox::clicked, this,
            [this, id = member.id](bool on) { m_actions.setMarked(id, on); });
    Card built{card, image, name, mark, 0};
    sizeCard(built);
    return built;
}

// Cuts the name from the stored full name, not from the label's present text, so a card that grows
// wider shows more of it again.
void MemberStrip::sizeCard(Card &card)
{
    const int textWidth = m_cardWidth - 2 * cardPadding;
    card.name->setText(card.name->fontMetrics().elidedText(card.name->property(fullNameProperty).toString(),
                                                           Qt::ElideRight, textWidth));
    card.frame->setFixedWidth(m_cardWidth);
    // Measured with the picture at a known height: the layout reads a fixed height, not the widget's.
    const int picture = std::max(card.image->minimumHeight(), 1);
    card.image->setFixedHeight(picture);
    // The picture's height is in the total and is taken off again, so whatever height an earlier
    // layout fixed drops out of the result.
    card.texts = card.frame->layout()->totalHeightForWidth(m_cardWidth) - picture;
}

void MemberStrip::setMarked(const QSet<QString> &marked)
{
    // Kept for cards that are built later; makeCard() reads it.
    m_marked = marked;
    for (const auto &[index, card] : m_built)
        card.mark->setChecked(marked.contains(m_members[index].id));
}

bool MemberStrip::viewportEvent(QEvent *event)
{
    const bool handled = QScrollArea::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        placeCards();
    return handled;
}

void MemberStrip::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    // Vertical scrolling changes no card, and dropping cards moves none of the others, so a new
    // layout is needed just for new cards.
    if (dx != 0 && buildCardsInView())
        placeCards();
}

int MemberStrip::cardLeft(qsizetype index) const
{
    return stripPadding + int(index) * (m_cardWidth + cardSpacing);
}

bool MemberStrip::buildCardsInView()
{
    // Scrolling can arrive while no strip is set or before the first layout has found a card
    // width.
    if (!widget() || m_cardWidth <= 0)
        return false;
    const auto [first, end] =
        cardsAround(horizontalScrollBar()->value(), viewport()->width(), m_cardWidth, m_members.size());
    for (auto it = m_built.begin(); it != m_built.end();) {
        if (it->first < first || it->first >= end) {
            // Hiding the focused control would hand the focus on and scroll back to the one taking it.
            if (it->second.frame->isAncestorOf(QApplication::focusWidget()))
                setFocus(Qt::OtherFocusReason);
            // Deletion waits for the event loop, so the card is hidden now; it may also be
            // handling an event at this moment.
            it->second.frame->hide();
            it->second.frame->deleteLater();
            it = m_built.erase(it);
        } else {
            ++it;
        }
    }
    bool built = false;
    for (qsizetype index = first; index < end; ++index) {
        if (!m_built.contains(index)) {
            m_built.emplace(index, makeCard(index));
            built = true;
        }
    }
    return built;
}

// The width comes first, since both the range of cards in view and the measuring of new cards
// depend on it.
void MemberStrip::placeCards()
{
    QWidget *strip = widget();
    if (!strip)
        return;
    const int width = cardWidth(viewport()->width());
    if (width != m_cardWidth) {
        m_cardWidth = width;
        // Texts take another height at another width, so the old maximum no longer holds.
        m_textsHeight = 0;
        for (auto &[index, card] : m_built)
            sizeCard(card);
    }
    buildCardsInView();
    for (const auto &[index, card] : m_built)
        m_textsHeight = std::max(m_textsHeight, card.texts);
    // The image takes what the tallest card's texts and buttons leave of the visible height, so no card
    // is cut at the bottom while the pane is tall enough.
    const int image = imageHeight(viewport()->height(), m_textsHeight);
    for (auto &[index, card] : m_built) {
        card.image->setFixedHeight(image);
        // At a viewport height of 700 and a tallest text part of 200, the image gets 484; a card
        // with texts of 170 is then 654 high.
        card.frame->setGeometry(cardLeft(index), stripPadding, m_cardWidth, image + card.texts);
        // Qt does not show a child that is added to an already visible parent.
        card.frame->show();
    }
    const qsizetype count = m_members.size();
    // Counts the whole group, not just the built cards, so the scroll bar covers all members:
    // three cards of 300 give 640 + 300 + 8 = 948.
    const int stripWidth = count > 0 ? cardLeft(count - 1) + m_cardWidth + stripPadding : 0;
    // Comes last because a new size can add or remove a scroll bar, which resizes the viewport and
    // runs placeCards() again from within this call.
    strip->resize(stripWidth, count > 0 ? image + m_textsHeight + 2 * stripPadding : 0);
}
