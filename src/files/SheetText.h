#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// The texts of the file sheets: the system font at a designed point size (`DesignFont`), plain text
// (names and paths are the user's data), wrapped, optionally in the secondary colour.
namespace SheetText {

enum class Tone
{
    primary,
    secondary,
};

QLabel *label(const QString &text, int points, QWidget *parent, QFont::Weight weight = QFont::Normal,
              Tone tone = Tone::primary);
// Makes a sheet of fixed width at least as tall as its wrapped texts need at that width, its lists at
// their least: a window sizes itself from its content's minimum size, which leaves wrapped labels
// out, so rows would overlap. Run again when a row appears or goes.
void fitHeight(QWidget &sheet);
// The last path component of a path, as the sheets show file and folder names.
QString lastComponent(const QString &path);

} // namespace SheetText
