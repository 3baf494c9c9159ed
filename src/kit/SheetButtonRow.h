#pragma once

#include <QString>

class QBoxLayout;
class QDialog;
class QProgressBar;
class QPushButton;
class QWidget;

// The bottom row of a sheet: "Отмена", which closes it, a flexible space, a small indicator shown
// while the store works, and the sheet's own action. While "Отмена" is disabled, Escape and the
// window's close button are refused as well.
struct SheetButtonRow
{
    QPushButton *cancel = nullptr;
    QProgressBar *progress = nullptr;
    QPushButton *action = nullptr;

    static SheetButtonRow add(QBoxLayout &column, QWidget &owner, QDialog &sheet, const QString &actionTitle);
};
