#pragma once

#include <QFont>
#include <QString>

// The fonts of card texts and how much room a text takes, at the point sizes the cards are designed
// with; the card rules measure with these so the painted text fits the frames they compute.
class CardText
{
public:
    static QFont font(double points, bool bold = false);
    static double width(const QString &text, double points, bool bold = false);
    // Height of the text wrapped at `width`.
    static double wrappedHeight(const QString &text, double width, double points, bool bold = false);
    static double lineHeight(double points);
    // `text` ready to be wrapped at `width`: a word wider than a whole line (a name of one long word)
    // cut at its end with an ellipsis, where the wrap would leave it running past the card.
    static QString cutLongWords(const QString &text, double width, double points, bool bold = false);
    // The size a one-line title is drawn at in `width`: its own, else the largest down to
    // `minimumScale` of it at which it fits; below that it is drawn at the smallest and cut.
    static double fittedPoints(const QString &text, double points, double width, double minimumScale = 0.75);
};
