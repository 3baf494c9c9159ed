/*
 * Draws the backup band and keeps it in step with the store. Four store signals lead to refresh(),
 * which sets the band's visibility and copies a fresh BackupProgressContent into the labels and
 * the bar. The status line takes a longer path: the full text is kept in m_fullStatus, and
 * fitStatus() cuts it to the label's width after each refresh and each resize. Colours are handled
 * apart from this, in changeEvent() for the bar and in paintEvent() for the background.
 */
#include "storage/BackupProgressView.h"

#include "kit/ClassicPalette.h"
#include "kit/DesignFont.h"
#include "kit/PaletteSymbols.h"
#include "storage/BackupProgressContent.h"
#include "store/Store.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

constexpr int barSteps = 1000;

// The text as it wraps at `width`, cut after two lines with an ellipsis.
QString twoLines(const QString &text, const QFont &font, int width)
{
    // Without a width there is nothing to wrap against, so the text stays whole until a later
    // resize fits it.
    if (width <= 0)
        return text;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QList<QTextLine> lines;
    // A third line is laid out only to learn that the text does not fit in two.
    for (QTextLine line = layout.createLine(); line.isValid() && lines.size() < 3;
         line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append(line);
    }
    layout.endLayout();
    if (lines.size() <= 2)
        return text;
    // The first line is kept as it wrapped. Everything after it is joined into one line, with line
    // breaks turned into spaces, and elided to the width.
    const QString first = text.left(lines[0].textStart() + lines[0].textLength());
    const QString rest = text.mid(lines[1].textStart()).simplified();
    return first + QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
}

// A drive with a tick, drawn, so no icon theme is needed.
QPixmap driveWithTick(const QColor &color, qreal ratio)
{
    // The pixmap is sized in device pixels while the drawing below uses logical ones: at a ratio
    // of 2 it holds 40 by 36 pixels and still shows as 20 by 18.
    QPixmap pixmap(QSize(20, 18) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawRoundedRect(QRectF(1.5, 7.5, 17, 8), 2.5, 2.5);
    painter.drawPoint(QPointF(15, 11.5));
    painter.drawPolyline(QPolygonF({{6.5, 3}, {9, 5.5}, {14, 0.8}}));
    return pixmap;
}

} // namespace

BackupProgressView::BackupProgressView(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("backupProgress"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 12, 18, 12);
    column->setSpacing(7);

    auto *row = new QHBoxLayout;
    m_icon = new QLabel(this);
    // The icon is drawn inside the callback, so the ink colour and the pixel ratio are read anew
    // each time it runs.
    PaletteSymbols::follow(*m_icon, [this] {
        m_icon->setPixmap(
            driveWithTick(PaletteSymbols::ink(*m_icon, QPalette::WindowText), devicePixelRatioF()));
    });
    row->addWidget(m_icon);
    m_title = new QLabel(this);
    m_title->setFont(DesignFont::pixels(font(), 16, QFont::Medium));
    row->addWidget(m_title);
    row->addStretch(1);
    m_percent = new QLabel(this);
    m_percent->setFont(DesignFont::pixels(font(), 15));
    row->addWidget(m_percent);
    column->addLayout(row);

    m_bar = new QProgressBar(this);
    m_bar->setRange(0, barSteps);
    m_bar->setTextVisible(false);
    m_bar->setMaximumHeight(8);
    column->addWidget(m_bar);

    m_status = new QLabel(this);
    // Plain text keeps markup in a status from being interpreted, and it matches twoLines(), which
    // measures the raw characters.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->setFont(DesignFont::pixels(font(), 14));
    m_status->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_status);

    // The handler is called by hand to give the bar its first accent colour, without waiting for a
    // real palette change. It uses m_bar, so this has to stay after the bar is created.
    QEvent paletteChange(QEvent::PaletteChange);
    changeEvent(&paletteChange);
    for (auto signal : {&Store::savingCopyChanged, &Store::restoringCopyChanged,
                        &Store::progressFractionChanged, &Store::statusChanged})
        connect(&store, signal, this, &BackupProgressView::refresh);
    // The signals report only later changes, so the state the store already has is taken over
    // here.
    refresh();
}

QString BackupProgressView::titleText() const
{
    return m_title->text();
}

QString BackupProgressView::percentText() const
{
    return m_percent->text();
}

// Returns the text as fitted to the label, which may be shortened, not the full status.
QString BackupProgressView::statusText() const
{
    return m_status->text();
}

int BackupProgressView::barValue() const
{
    return m_bar->value();
}

void BackupProgressView::refresh()
{
    setVisible(BackupProgressContent::shown(m_store));
    const BackupProgressContent content = BackupProgressContent::of(m_store);
    m_title->setText(content.title);
    m_percent->setText(content.percent);
    m_bar->setValue(int(content.fraction * barSteps));
    m_bar->setAccessibleName(content.title);
    // The uncut text is kept because the label holds only the fitted one, from which a wider band
    // could not restore the rest.
    m_fullStatus = content.status;
    fitStatus();
}

void BackupProgressView::paintEvent(QPaintEvent *)
{
    QColor wash = ClassicPalette::of(*this).accent();
    wash.setAlphaF(0.07f);
    QPainter(this).fillRect(rect(), wash);
}

void BackupProgressView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    // The bar takes the accent of the appearance in force.
    QPalette tinted = m_bar->palette();
    tinted.setColor(QPalette::Highlight, ClassicPalette::of(*this).accent());
    m_bar->setPalette(tinted);
}

void BackupProgressView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitStatus();
}

void BackupProgressView::fitStatus()
{
    m_status->setText(twoLines(m_fullStatus, m_status->font(), m_status->contentsRect().width()));
}
