/*
 * Shows as much of a stored full text as a fixed number of lines can hold. Changes of text, line
 * count, width or font all end in elide(), which works out the shown text and the tooltip afresh
 * from the full text, never from what is already displayed. The size hints also use the full text,
 * so cutting it does not alter them.
 */
#include "kit/ElidedLineLabel.h"

#include "kit/PlainToolTip.h"
#include "kit/StatusTextFit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTextLayout>
#include <algorithm>

ElidedLineLabel::ElidedLineLabel(QWidget *parent, Qt::TextElideMode mode) : QLabel(parent), m_mode(mode)
{
    setTextFormat(Qt::PlainText);
    // elide() breaks the lines itself with newlines; the label must not wrap them again.
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedLineLabel::setFullText(const QString &text)
{
    m_fullText = text;
    elide();
}

void ElidedLineLabel::setKeepsQuotedFileNames(bool keeps)
{
    m_keepsQuotedFileNames = keeps;
    elide();
}

void ElidedLineLabel::setLineCount(int lines)
{
    m_lineCount = std::max(1, lines);
    updateGeometry();
    elide();
}

QSize ElidedLineLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    // The first line counts with its height and each further one with the line spacing, so three
    // lines take height + 2 * lineSpacing.
    return {metrics.horizontalAdvance(m_fullText) + margins.left() + margins.right(),
            metrics.height() + (m_lineCount - 1) * metrics.lineSpacing() + margins.top() + margins.bottom()};
}

QSize ElidedLineLabel::minimumSizeHint() const
{
    // Zero width lets a layout squeeze the label below its text, while the height stays fixed.
    return {0, sizeHint().height()};
}

void ElidedLineLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLineLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        elide();
    }
}

QStringList ElidedLineLabel::wrapped(const QString &text) const
{
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it must be set before the line's
        // range is read and the next line is created.
        line.setLineWidth(contentsRect().width());
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    for (QString &line : lines)
        while (line.endsWith(u' '))
            line.chop(1);
    return lines;
}

bool ElidedLineLabel::fits(const QString &text) const
{
    if (m_lineCount == 1)
        return fontMetrics().horizontalAdvance(text) <= contentsRect().width();
    return wrapped(text).size() <= m_lineCount;
}

QString ElidedLineLabel::cut(const QString &text) const
{
    const int width = contentsRect().width();
    if (m_lineCount == 1)
        return fontMetrics().elidedText(text, m_mode, width);
    // The lines before the last stay whole; the last holds the rest, cut at its end.
    const QStringList lines = wrapped(text);
    QStringList shown = lines.mid(0, m_lineCount - 1);
    QString rest = text;
    // Removes the whole lines from the front, along with the spaces that wrapped() chopped off.
    // With two lines, "aa bb cc" broken after "aa" leaves "bb cc" for the last.
    for (const QString &line : std::as_const(shown)) {
        rest = rest.mid(line.size());
        while (rest.startsWith(u' '))
            rest.remove(0, 1);
    }
    shown.append(fontMetrics().elidedText(rest, Qt::ElideRight, width));
    return shown.join(u'\n');
}

void ElidedLineLabel::elide()
{
    QString fitted = m_fullText;
    bool cutShort = false;
    if (m_keepsQuotedFileNames) {
        const StatusTextFit::Fitted shortened =
            StatusTextFit::fit(m_fullText, [this](const QString &text) { return fits(text); });
        fitted = shortened.text;
        // Even with folders shortened the text may be too long; then the shortened form is cut,
        // not the full one.
        cutShort = !shortened.fits;
    } else {
        cutShort = !fits(m_fullText);
    }
    const QString shown = cutShort ? cut(fitted) : m_lineCount > 1 ? wrapped(fitted).join(u'\n') : fitted;
    // Only a shortened text needs its whole form elsewhere; a stale tooltip would repeat the label.
    setToolTip(fitted == m_fullText && !cutShort ? QString() : plainToolTip(m_fullText));
    // Setting a label's text asks for a new layout, and this also runs on every resize, so
    // unchanged text is left alone.
    if (text() != shown)
        setText(shown);
}
