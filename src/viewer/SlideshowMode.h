#pragma once

#include <QList>
#include <QString>

// The slideshow's transition as stored in "slideshow.mode". A stored text that is none of the three
// reads as the default fade everywhere, so the menu never names a transition other than the one played.
class SlideshowMode
{
public:
    enum class Kind
    {
        cut,
        fade,
        camera,
    };
    struct Choice
    {
        Kind kind;
        QString value;
        QString title;
    };

    // How a new photo comes in: with the camera drifting across it, and fading in over the old one.
    // Asked for less motion, the camera's transition is a plain fade.
    struct Transition
    {
        bool moving = false;
        bool fades = true;
        bool operator==(const Transition &) const = default;
    };

    static inline const QString settingKey = QStringLiteral("slideshow.mode");

    static Kind parse(const QString &stored);
    static const QList<Choice> &choices();
    static QString title(Kind kind);
    static QString value(Kind kind);
    static Transition transition(Kind kind, bool reduceMotion);
};
