/*
 * A caption label and a row made of an optional pin, a wrapping text and a reset button. The row
 * only displays: its owner sets the text and connects the button's click.
 */
#include "mainwindow/HeadingFilter.h"

#include "kit/DesignFont.h"
#include "kit/PaletteSymbols.h"
#include "kit/SymbolPainter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

QLabel *headingToolbarLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Plain text shows a name holding markup, such as "<b>", as written; a label's default would
    // guess at rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(DesignFont::pixels(label->font(), 16));
    return label;
}

HeadingFilter::HeadingFilter(const QString &resetText, bool pinned, QWidget *parent)
    : QWidget(parent), m_label(headingToolbarLabel(this)), m_reset(new QPushButton(resetText, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (pinned) {
        auto *pin = new QLabel(this);
        pin->setObjectName(QStringLiteral("placeSymbol"));
        // The drawing takes its ink from the pin's own palette, so it is handed over as a function
        // that can be run again rather than drawn once.
        PaletteSymbols::follow(*pin, [pin] {
            pin->setPixmap(
                SymbolPainter::mapPinIcon(symbolSize, PaletteSymbols::ink(*pin, QPalette::WindowText))
                    .pixmap(symbolSize, symbolSize));
        });
        row->addWidget(pin, 0, Qt::AlignVCenter);
    }
    // A name from outside, wrapped rather than cut.
    m_label->setWordWrap(true);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    row->addWidget(m_reset, 0, Qt::AlignVCenter);
}

void HeadingFilter::setText(const QString &text)
{
    m_label->setText(text);
}

QString HeadingFilter::text() const
{
    return m_label->text();
}

QSize HeadingFilter::sizeHint() const
{
    // The layout's width with the label's wrapped hint swapped for its text on one line: 300 in
    // all with a label of 120 and a text of 200 gives 300 - 120 + 200 + 1 = 381 with no margin.
    // The spare pixel keeps rounding from wrapping the last word.
    const int width = QWidget::sizeHint().width() - m_label->sizeHint().width() +
                      m_label->fontMetrics().horizontalAdvance(m_label->text()) + 2 * m_label->margin() + 1;
    return {width, heightForWidth(width)};
}
