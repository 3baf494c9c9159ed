#pragma once

#include "sidebar/SidebarRow.h"

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

// The sidebar's symbols, painted as paths so they need no icon theme: a photo, one person, a group of
// people, a question mark in a disc, a no-entry sign, a folder, a folder with a person, and the
// three dots of a menu button.
class SidebarSymbols
{
public:
    static void draw(QPainter &painter, const QRectF &frame, SidebarSymbol symbol, const QColor &color);
    static void drawEllipsis(QPainter &painter, const QRectF &frame, const QColor &color);
    // The red question-mark badge of faces waiting for confirmation.
    static void drawPendingBadge(QPainter &painter, const QRectF &frame);
    // A cross in a disc: what takes an entry out of a list.
    static QIcon removeIcon(int size, const QColor &color);
};
