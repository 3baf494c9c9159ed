/*
 * Asks for the height of the tallest of its possible texts, so changing the text leaves the layout
 * still.
 */
#include "viewer/HintLine.h"

#include <algorithm>

HintLine::HintLine(QStringList texts, QWidget *parent) : QLabel(parent), m_texts(std::move(texts))
{
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

int HintLine::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // Never below 1: a width of 10 with side margins of 6 each would give -2.
    const int room = std::max(1, width - margins.left() - margins.right());
    int height = QLabel::heightForWidth(width);
    for (const QString &text : m_texts)
        height = std::max(
            height, fontMetrics().boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, text).height() +
                        margins.top() + margins.bottom());
    return height;
}
