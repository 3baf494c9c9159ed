/*
 * Sizes and draws a push button whose title may take several lines. The layout asks for a height
 * at a given width; the style's frame is subtracted from that width, the title is wrapped into the
 * rest, and the frame is added around the resulting lines. Painting wraps by the same path at the
 * present width, so the lines drawn match the height asked for.
 */
#include "details/WrappingPushButton.h"

#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace {

// Wide enough that no style widens the button past the title it frames.
constexpr int probeWidth = 1000;

} // namespace

WrappingPushButton::WrappingPushButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    // The Preferred width lets a layout squeeze the button below its one-line hint, down to
    // minimumSizeHint().
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList WrappingPushButton::wrap(const QString &text, const QFontMetrics &metrics, int width)
{
    QStringList lines;
    QString line;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + u' ' + word;
        // With width 100, a space of 5 and words of 60, 30 and 50, the first two join at 95 and
        // the third starts a new line, as 150 is too wide.
        if (line.isEmpty() || metrics.horizontalAdvance(longer) <= width) {
            line = longer;
            continue;
        }
        lines << line;
        line = word;
    }
    // An empty title still gives one empty line, so titleHeight() gets at least 1.
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

QSize WrappingPushButton::sizeAround(QSize title) const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QSize probe(probeWidth, title.height());
    const QSize framed = style()->sizeFromContents(QStyle::CT_PushButton, &option, probe, this);
    // If the style makes the 1000 wide probe 1020, the frame is 20 and a title of 300 needs 320. A
    // title of width 0 gives the frame alone, which linesAt() uses.
    return {title.width() + framed.width() - probeWidth, framed.height()};
}

int WrappingPushButton::titleHeight(int lines) const
{
    const QFontMetrics metrics = fontMetrics();
    return metrics.height() + (lines - 1) * metrics.lineSpacing();
}

QStringList WrappingPushButton::linesAt(int width) const
{
    const int frame = sizeAround({0, 0}).width();
    return wrap(text(), fontMetrics(), width - frame);
}

bool WrappingPushButton::hasHeightForWidth() const
{
    return true;
}

int WrappingPushButton::heightForWidth(int width) const
{
    return sizeAround({0, titleHeight(int(linesAt(width).size()))}).height();
}

QSize WrappingPushButton::sizeHint() const
{
    return sizeAround({fontMetrics().horizontalAdvance(text()), titleHeight(1)});
}

QSize WrappingPushButton::minimumSizeHint() const
{
    // The widest single word sets the minimum width, since wrap() does not break inside words.
    const QStringList words = text().split(u' ', Qt::SkipEmptyParts);
    int widest = 0;
    for (const QString &word : words)
        widest = std::max(widest, fontMetrics().horizontalAdvance(word));
    return sizeAround({widest, titleHeight(1)});
}

void WrappingPushButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws a title's lines one under the other, each centred.
    option.text = shownLines().join(u'\n');
    painter.drawControl(QStyle::CE_PushButton, option);
}
