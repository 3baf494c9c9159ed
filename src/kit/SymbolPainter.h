#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

// The few symbols the shell draws itself (chevrons, the gear), painted as paths so they stay sharp
// at any scale and need no icon theme on the desktop.
class SymbolPainter
{
public:
    enum class Chevron
    {
        down,
        right,
    };

    // What the badge at a person's lower right says.
    enum class PersonBadge
    {
        cross, // kept out of recognition
        check, // a name chosen among those there are
    };

    static void drawChevron(QPainter &painter, const QRectF &frame, Chevron direction, const QColor &color,
                            double lineWidth);
    static void drawGear(QPainter &painter, const QRectF &frame, const QColor &color);
    // A triangle pointing right: what starts a slideshow.
    static void drawPlay(QPainter &painter, const QRectF &frame, const QColor &color);
    // A map pin over a small ellipse: a place on the map.
    static void drawMapPin(QPainter &painter, const QRectF &frame, const QColor &color);
    // A waste bin: an item that deletes.
    static void drawTrash(QPainter &painter, const QRectF &frame, const QColor &color);
    // A person in a circle with a badge cut out of its lower right.
    static void drawPerson(QPainter &painter, const QRectF &frame, const QColor &color, PersonBadge badge);
    // A gear icon of the given size (in device-independent pixels) in the given colour.
    static QIcon gearIcon(int size, const QColor &color);
    static QIcon playIcon(int size, const QColor &color);
    static QIcon mapPinIcon(int size, const QColor &color);
    static QIcon trashIcon(int size, const QColor &color);
    static QIcon personIcon(int size, const QColor &color, PersonBadge badge);
    // The application's mark: a rounded square in the accent colour with a stylised bird's wing.
    static QIcon applicationIcon();
};
