#include "mainwindow/HeadingFilter.h"

#include "kit/PaletteSymbols.h"
#include "kit/SymbolPainter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

HeadingFilter::HeadingFilter(const QString &resetText, bool pinned, QWidget *parent)
    : QWidget(parent), m_label(new QLabel(this)), m_reset(new QPushButton(resetText, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (pinned) {
        auto *pin = new QLabel(this);
        pin->setObjectName(QStringLiteral("placeSymbol"));
        PaletteSymbols::follow(*pin, [pin] {
            pin->setPixmap(
                SymbolPainter::mapPinIcon(symbolSize, PaletteSymbols::ink(*pin, QPalette::WindowText))
                    .pixmap(symbolSize, symbolSize));
        });
        row->addWidget(pin, 0, Qt::AlignVCenter);
    }
    // A name from outside, in the toolbar's label size.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    QFont font = m_label->font();
    font.setPixelSize(16);
    m_label->setFont(font);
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
