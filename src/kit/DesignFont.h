#pragma once

#include <QFont>

// The application's font (or a widget's) at the size a text is designed with; no text's size is set
// anywhere else (`scripts/check-windows`). Frames laid out in pixels (cards, the sidebar, the heading's
// toolbar, fields of a fixed width, sheets of fixed size) size their texts in pixels, a design point
// to a pixel, so a text keeps its place in them whatever the screen's dots per inch; the heading's
// title block, the status bar, the file sheets, the viewer's sheet and the map size theirs in points
// and grow with the desktop's text size.
namespace DesignFont {

// Below one pixel a font has no size; a fitted title may ask for less.
QFont pixels(QFont font, double size, QFont::Weight weight = QFont::Normal);
QFont pixels(double size, QFont::Weight weight = QFont::Normal);
QFont points(QFont font, double size, QFont::Weight weight = QFont::Normal);
QFont points(double size, QFont::Weight weight = QFont::Normal);
// The font scaled by `factor`, in the unit it is sized in.
QFont scaled(QFont font, qreal factor);

} // namespace DesignFont
