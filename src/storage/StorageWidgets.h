#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

class QLabel;
class QWidget;

// The text styles shared by the storage sheet and the settings window.
namespace StorageWidgets {

// Plain text in the parent's font at `pixels`; secondary texts take the placeholder colour.
QLabel *label(const QString &text, QWidget *parent, int pixels, bool secondary = false,
              QFont::Weight weight = QFont::Normal);
// As label(), wrapping to as many lines as it needs.
QLabel *note(const QString &text, QWidget *parent, int pixels, bool secondary = true,
             QFont::Weight weight = QFont::Normal);
// A size, aligned to the right.
QLabel *sizeLabel(const QString &text, QWidget *parent);
// The orange of warning texts, in the widget's appearance.
QColor warningColour(const QWidget &widget);
// Colours a label's text in its own role: `color`, or the role's colour of its parent when none.
void setTextColour(QLabel *label, std::optional<QColor> color);

} // namespace StorageWidgets
