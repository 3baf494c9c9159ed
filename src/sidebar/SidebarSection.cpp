/*
 * Builds a collapsible section from a clickable header above a rounded panel with a scroll area,
 * into whose layout the owner puts the rows. The expanded flag stays outside and is reached
 * through the getter and setter; the header holds just a copy for painting. A click writes the
 * flag and then calls refresh, which reads it back and sets the header, the panel's visibility and
 * the size policy together.
 */
#include "sidebar/SidebarSection.h"

#include "kit/ClassicPalette.h"
#include "kit/SymbolPainter.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QFont sizedFont(const QFont &base, int pixels, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// The rounded background behind the section's rows.
class SectionBody : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = ClassicPalette::of(*this).dark();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is 0.6 wide and the rectangle below is inset by 0.3, half of that, so the whole
        // stroke stays inside the widget.
        painter.setPen(QPen(SidebarSection::borderColor(dark), 0.6));
        painter.setBrush(SidebarSection::backgroundColor(dark));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.3, 0.3, -0.3, -0.3), 5, 5);
    }
};

constexpr int kChevronWidth = 14;
constexpr int kHeaderSpacing = 8;
constexpr int kHeaderPadding = 6;

} // namespace

SidebarSectionHeader::SidebarSectionHeader(const QString &title, QWidget *parent) : QAbstractButton(parent)
{
    setText(title);
    // Reached with Tab, where it shows its ring; a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setExpanded(true);
}

void SidebarSectionHeader::setExpanded(bool expanded)
{
    m_expanded = expanded;
    // The chevron says nothing to a screen reader, so the state is also given in words.
    setAccessibleDescription(expanded ? QStringLiteral("Развёрнуто") : QStringLiteral("Свёрнуто"));
    update();
}

QSize SidebarSectionHeader::sizeHint() const
{
    // Must be the same size and weight as in paintEvent, or the title would be measured for
    // another font and could be cut off.
    const QFontMetrics title(sizedFont(font(), 17, QFont::DemiBold));
    return {kChevronWidth + kHeaderSpacing + title.horizontalAdvance(text()),
            title.height() + 2 * kHeaderPadding};
}

void SidebarSectionHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor color = palette().color(QPalette::WindowText);
    const QRectF chevron(0, 0, kChevronWidth, height());
    // Centres a box 14 high: at a header height of 40 it trims 13 from the top and 13 from the
    // bottom.
    SymbolPainter::drawChevron(painter, chevron.adjusted(0, height() / 2.0 - 7, 0, -(height() / 2.0 - 7)),
                               m_expanded ? SymbolPainter::Chevron::down : SymbolPainter::Chevron::right,
                               color, 1.6);
    painter.setFont(sizedFont(font(), 17, QFont::DemiBold));
    painter.setPen(color);
    painter.drawText(
        QRect(kChevronWidth + kHeaderSpacing, 0, width() - kChevronWidth - kHeaderSpacing, height()),
        Qt::AlignLeft | Qt::AlignVCenter, text());
    // Inset by 1, half the ring's pen, so the ring is not clipped at the widget's edge.
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ClassicPalette::of(*this).accent(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    }
}

// Both callbacks are kept for the section's life and the getter is already called here by refresh,
// so whatever they capture must be valid now and outlive the section.
SidebarSection::SidebarSection(const QString &title, Getter expanded, Setter setExpanded, QWidget *parent)
    : QWidget(parent), m_expanded(std::move(expanded)), m_setExpanded(std::move(setExpanded))
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 3);
    stack->setSpacing(5);

    m_header = new SidebarSectionHeader(title, this);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    stack->addWidget(m_header);

    m_body = new SectionBody(this);
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(1, 1, 1, 1);
    m_scroll = new QScrollArea(m_body);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The rows inside take the keyboard and scroll themselves into view; the area is no stop of its own.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    // A bar only when the rows overflow: an always-shown bar on a short section reads as a spin box.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the content fills itself, so the background painted by SectionBody
    // shows between the rows.
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(content);
    m_rows->setContentsMargins(4, 4, 4, 4);
    m_rows->setSpacing(2);
    m_rows->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_scroll->setWidget(content);
    bodyLayout->addWidget(m_scroll);
    stack->addWidget(m_body, 1);

    // The new value is worked out from the owner's flag, not from the header's copy, and refresh
    // reads it again, so the header shows what the owner really stored.
    connect(m_header, &QAbstractButton::clicked, this, [this] {
        m_setExpanded(!m_expanded());
        refresh();
    });
    refresh();
}

void SidebarSection::refresh()
{
    const bool expanded = m_expanded();
    m_header->setExpanded(expanded);
    m_body->setVisible(expanded);
    // Expanded, the section takes spare height; collapsed, Maximum keeps it from growing past its
    // size hint, so no gap opens under the header.
    setSizePolicy(QSizePolicy::Preferred, expanded ? QSizePolicy::Expanding : QSizePolicy::Maximum);
    updateGeometry();
}

QColor SidebarSection::backgroundColor(bool dark)
{
    // The light scheme's colour is translucent and lets the sidebar behind tint the panel; the
    // dark one is opaque.
    return dark ? QColor(39, 37, 34) : QColor::fromRgbF(1, 1, 1, 0.35f);
}

QColor SidebarSection::borderColor(bool dark)
{
    return dark ? QColor(83, 78, 70) : QColor::fromRgbF(0, 0, 0, 0.18f);
}
