#include "kit/ElidedLineLabel.h"

#include "kit/PlainToolTip.h"
#include "kit/StatusTextFit.h"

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

void ElidedLineLabel::setKeepsQuotedFileNames(bool keeps)
{
    m_keepsQuotedFileNames = keeps;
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
    const QFontMetrics metrics = fontMetrics();
    const int width = contentsRect().width();
    QString shown;
    if (m_keepsQuotedFileNames) {
        const StatusTextFit::Fitted fitted = StatusTextFit::fit(
            m_fullText, [&](const QString &text) { return metrics.horizontalAdvance(text) <= width; });
        shown = fitted.fits
                    ? fitted.text
                    : metrics.elidedText(fitted.text, fitted.namesPaths ? Qt::ElideMiddle : m_mode, width);
    } else {
        shown = metrics.elidedText(m_fullText, m_mode, width);
    }
    // Only a cut text needs its whole form elsewhere; a stale tooltip would repeat the label.
    setToolTip(shown == m_fullText ? QString() : plainToolTip(m_fullText));
    if (text() != shown)
        setText(shown);
}
