/*
 * Places card parts one below another by tracking the next free y, then hands the list over with
 * its total height.
 */
#include "people/CardColumn.h"

#include <algorithm>

CardPart &CardColumn::add(CardPart part, double height, double width)
{
    if (!m_first)
        m_y += m_spacing;
    m_first = false;
    const double w = width < 0 ? m_width : std::min(width, m_width);
    part.rect = {(m_width - w) / 2, m_y, w, height};
    m_y += height;
    m_parts.append(std::move(part));
    // The reference holds only until the next part is added, which may move the list's storage.
    return m_parts.last();
}

CardPart &CardColumn::button(const QString &title, CardAction action, bool enabled)
{
    return add(
        {.kind = CardPart::Kind::button, .action = action, .text = title, .enabled = enabled, .points = 12},
        buttonHeight);
}

CardContent CardColumn::content(double bottomPadding) &&
{
    return {std::move(m_parts), m_y + bottomPadding};
}
