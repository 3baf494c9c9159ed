#include "kit/SheetWindow.h"

#include "kit/WindowPlacement.h"

#include <QDialog>
#include <QMargins>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Moves `sheet` (not shown yet) over its parent's window, taking its window frame to be as thick as
// that window's. Nothing moves while that window is hidden.
void place(QDialog &sheet, const std::optional<QRect> &beside)
{
    const QWidget *parent = sheet.parentWidget() ? sheet.parentWidget()->window() : nullptr;
    if (!parent || !parent->isVisible() || !parent->screen())
        return;
    const QRect content = parent->geometry();
    const QRect parentFrame = parent->frameGeometry();
    const QMargins decorations(content.left() - parentFrame.left(), content.top() - parentFrame.top(),
                               parentFrame.right() - content.right(),
                               parentFrame.bottom() - content.bottom());
    // Unless sized already, a window opens at its size hint within its limits.
    sheet.ensurePolished();
    const QSize size = sheet.testAttribute(Qt::WA_Resized)
                           ? sheet.size()
                           : sheet.sizeHint().expandedTo(sheet.minimumSize()).boundedTo(sheet.maximumSize());
    const QRect placed = WindowPlacement::sheet(content, size.grownBy(decorations),
                                                parent->screen()->availableGeometry(), beside);
    // A sheet larger than the screen's room opens as large as the room, its content scrolling or its
    // lists giving up rows: a minimum set for its texts gives way too.
    const QSize fitted = placed.size().shrunkBy(decorations);
    if (fitted != size) {
        sheet.setMinimumSize(sheet.minimumSize().boundedTo(fitted));
        sheet.resize(fitted);
    }
    // A window's position is that of its frame.
    sheet.move(placed.topLeft());
}

} // namespace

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
    place(sheet, beside);
    sheet.open();
}

void SheetWindow::dismissWindow(QDialog &sheet, const QObject *owner)
{
    sheet.disconnect(owner);
    sheet.close();
    sheet.deleteLater();
}
