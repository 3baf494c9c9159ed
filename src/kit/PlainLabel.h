#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QProgressBar;
class QWidget;

// A wrapping label that shows its text as plain text, never as markup (texts from files and the
// backend go through it), in the given size (0 keeps the font's), weight and, when `secondary`, the
// secondary colour.
QLabel *plainLabel(const QString &text, QWidget *parent, qreal points = 0,
                   QFont::Weight weight = QFont::Normal, bool secondary = false);
// The same sized in pixels, the unit of the window's own font and of the sheets' frames, so that a
// sheet designed at a text size keeps its texts' sizes in proportion to it.
QLabel *plainPixelLabel(const QString &text, QWidget *parent, int pixels,
                        QFont::Weight weight = QFont::Normal, bool secondary = false);
QFont pixelFont(QFont font, int pixels, QFont::Weight weight = QFont::Normal);
// The font scaled by `factor`, in the unit it is sized in (the application's font is sized in
// pixels, a style's in points).
QFont scaledFont(QFont font, qreal factor);
// A small indeterminate progress indicator.
QProgressBar *busyIndicator(QWidget *parent, int width = 40);
