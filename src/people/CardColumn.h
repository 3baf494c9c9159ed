#pragma once

#include "people/CardPart.h"

// Stacks parts of a card from the top down, each as wide as the card unless given a width (then
// centred), with the given spacing between them.
class CardColumn
{
public:
    static constexpr double buttonHeight = 24;
    static constexpr double fieldHeight = 28;
    // A tick's label starts after its box; a label too long for one line goes on over more.
    static constexpr double tickHeight = 28;
    static constexpr double tickLabelInset = 30;

    CardColumn(double width, double spacing) : m_width(width), m_spacing(spacing) {}

    // Adds the part at the next place; its rect's height is `height`, its width the card's or `width`.
    CardPart &add(CardPart part, double height, double width = -1);
    // A button of the small bordered style across the card.
    CardPart &button(const QString &title, CardAction action, bool enabled);
    // Adds a part at the rect it carries, inside a part added before; the column does not move on.
    void place(CardPart part) { m_parts.append(std::move(part)); }
    void space(double points) { m_y += points; }
    void setSpacing(double spacing) { m_spacing = spacing; }

    double width() const { return m_width; }
    double bottom() const { return m_y; }
    CardContent content(double bottomPadding = 0) &&;

private:
    double m_width;
    double m_spacing;
    double m_y = 0;
    bool m_first = true;
    QList<CardPart> m_parts;
};
