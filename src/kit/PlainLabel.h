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
// The same sized in pixels (`DesignFont` says when texts are).
QLabel *plainPixelLabel(const QString &text, QWidget *parent, int pixels,
                        QFont::Weight weight = QFont::Normal, bool secondary = false);
// A small indeterminate progress indicator.
QProgressBar *busyIndicator(QWidget *parent, int width = 40);
