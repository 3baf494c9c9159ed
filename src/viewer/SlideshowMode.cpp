/*
 * Maps the stored text of a transition to its kind, menu title and effect, all from one table of
 * choices.
 */
#include "viewer/SlideshowMode.h"

const QList<SlideshowMode::Choice> &SlideshowMode::choices()
{
    // The entries must stand in the order of the enum, since title() and value() use the kind's
    // number as index: camera is 2, the third entry.
    static const QList<Choice> all = {
        {Kind::cut, QStringLiteral("cut"), QStringLiteral("Обычная смена")},
        {Kind::fade, QStringLiteral("fade"), QStringLiteral("Плавная смена")},
        {Kind::camera, QStringLiteral("camera"), QStringLiteral("Движение камеры")},
    };
    return all;
}

SlideshowMode::Kind SlideshowMode::parse(const QString &stored)
{
    for (const Choice &choice : choices())
        if (choice.value == stored)
            return choice.kind;
    return Kind::fade;
}

QString SlideshowMode::title(Kind kind)
{
    return choices()[int(kind)].title;
}

QString SlideshowMode::value(Kind kind)
{
    return choices()[int(kind)].value;
}

SlideshowMode::Transition SlideshowMode::transition(Kind kind, bool reduceMotion)
{
    return {.moving = kind == Kind::camera && !reduceMotion, .fades = kind != Kind::cut};
}
