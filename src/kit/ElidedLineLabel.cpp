#include "kit/ElidedLineLabel.h"

#include "kit/PlainToolTip.h"

#include <QEvent>
#include <QFontMetrics>

ElidedLineLabel::ElidedLineLabel(QWidget *parent, Qt::TextElideMode mode) : QLabel(parent), m_mode(mode)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedLineLabel::setFullText(const QString &text)
{
    m_fullText = text;
    elide();
}

QSize ElidedLineLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    return {metrics.horizontalAdvance(m_fullText) + margins.left() + margins.right(),
            metrics.height() + margins.top() + margins.bottom()};
}

QSize ElidedLineLabel::minimumSizeHint() const
{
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
    if (event->type() == QEvent::FontChange)
        elide();
}

void ElidedLineLabel::elide()
{
    const QString shown = fontMetrics().elidedText(m_fullText, m_mode, contentsRect().width());
    // Only a cut text needs its whole form elsewhere; a stale tooltip would repeat the label.
    setToolTip(shown == m_fullText ? QString() : plainToolTip(m_fullText));
    if (text() != shown)
        setText(shown);
}
