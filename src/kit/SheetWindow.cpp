#include "kit/SheetWindow.h"

#include "kit/WindowPlacement.h"

#include <QDialog>
#include <QVBoxLayout>

QDialog *SheetWindow::make(QWidget *parent, const QString &title, Margins margins)
{
    auto *sheet = new QDialog(parent);
    sheet->setWindowTitle(title);
    sheet->setWindowModality(Qt::WindowModal);
    auto *column = new QVBoxLayout(sheet);
    if (margins == Margins::none)
        column->setContentsMargins(0, 0, 0, 0);
    return sheet;
}

QVBoxLayout &SheetWindow::column(QDialog &sheet)
{
    return *qobject_cast<QVBoxLayout *>(sheet.layout());
}

void SheetWindow::open(QDialog &sheet, const std::optional<QRect> &beside)
{
    WindowPlacement::placeSheet(sheet, beside);
    sheet.open();
}
