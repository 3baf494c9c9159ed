#include "duplicates/MemberStrip.h"

#include "duplicates/ComparisonImageView.h"
#include "duplicates/DuplicateFilePath.h"
#include "duplicates/DuplicateTexts.h"
#include "kit/DesignFont.h"
#include "kit/PlainToolTip.h"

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

int MemberStrip::cardWidth(int paneWidth)
{
    return std::max(300, int((paneWidth - 40) * 0.5));
}

int MemberStrip::imageHeight(int paneHeight, int cardTexts)
{
    return std::max(180, paneHeight - 2 * stripPadding - cardTexts);
}

MemberStrip::MemberStrip(Images &images, MemberCardActions actions, QWidget *parent)
    : QScrollArea(parent), m_images(images), m_actions(std::move(actions))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMinimumWidth(550);
}

void MemberStrip::setGroup(const DuplicateGroup &group,
                           const std::function<bool(const DuplicateMember &)> &online)
{
    m_groupId = group.id;
    m_cards.clear();
    m_imageViews.clear();
    m_names.clear();
    m_marks.clear();
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(stripPadding, stripPadding, stripPadding, stripPadding);
    row->setSpacing(cardSpacing);
    row->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    for (const DuplicateMember &member : group.members) {
        auto *card = new MemberCard(strip);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
        column->setSpacing(9);
        auto *image = new ComparisonImageView(member, online(member), m_images, card);
        column->addWidget(image);
        auto *name = new QLabel(card);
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
        column->addWidget(mark);
        connect(reveal, &QPushButton::clicked, this, [this, member] { m_actions.reveal(member); });
        connect(large, &QPushButton::clicked, this, [this, member] { m_actions.openLarge(member); });
        connect(mark, &QCheckBox::clicked, this,
                [this, id = member.id](bool on) { m_actions.setMarked(id, on); });
        row->addWidget(card, 0, Qt::AlignTop);
        m_cards.append(card);
        m_imageViews.append(image);
        m_names.append(name);
        m_marks.append({member.id, mark});
    }
    setWidget(strip);
    sizeCards();
}

void MemberStrip::setMarked(const QSet<QString> &marked)
{
    for (const auto &[id, box] : std::as_const(m_marks))
        box->setChecked(marked.contains(id));
}

bool MemberStrip::viewportEvent(QEvent *event)
{
    const bool handled = QScrollArea::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        sizeCards();
    return handled;
}

void MemberStrip::sizeCards()
{
    const int width = cardWidth(viewport()->width());
    const int textWidth = width - 2 * cardPadding;
    // The image takes what the tallest card's texts and buttons leave of the visible height, so no card
    // is cut at the bottom while the pane is tall enough.
    int texts = 0;
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        QLabel *name = m_names[i];
        name->setText(name->fontMetrics().elidedText(name->property(fullNameProperty).toString(),
                                                     Qt::ElideRight, textWidth));
        m_cards[i]->setFixedWidth(width);
        const int cardHeight = m_cards[i]->layout()->totalHeightForWidth(width);
        texts = std::max(texts, cardHeight - m_imageViews[i]->height());
    }
    const int height = imageHeight(viewport()->height(), texts);
    for (ComparisonImageView *image : std::as_const(m_imageViews))
        image->setFixedHeight(height);
    // A new picture height changes what each card needs, which the strip's layout would otherwise
    // answer from the card's height before it and squeeze the texts over the picture.
    for (QWidget *card : std::as_const(m_cards))
        card->updateGeometry();
    if (QWidget *strip = widget())
        strip->adjustSize();
}
