#pragma once

#include <QFont>
#include <QString>

class QFrame;
class QLabel;
class QWidget;

// The text styles and dividers shared by the storage sheet and the settings window.
namespace StorageWidgets {

QFont sized(const QFont &base, int pixels, QFont::Weight weight = QFont::Normal);
// Plain text in the parent's font at `pixels`; secondary texts take the placeholder colour.
QLabel *label(const QString &text, QWidget *parent, int pixels, bool secondary = false,
              QFont::Weight weight = QFont::Normal);
// As label(), wrapping to as many lines as it needs.
QLabel *note(const QString &text, QWidget *parent, int pixels, bool secondary = true,
             QFont::Weight weight = QFont::Normal);
QFrame *divider(QWidget *parent);
// A size, aligned to the right.
QLabel *sizeLabel(const QString &text, QWidget *parent);

} // namespace StorageWidgets
