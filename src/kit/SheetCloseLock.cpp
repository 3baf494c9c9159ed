/*
 * An event filter on the sheet swallows close events and Escape while the predicate holds; the
 * lock is the sheet's child and goes with it.
 */
#include "kit/SheetCloseLock.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

SheetCloseLock::SheetCloseLock(QWidget &sheet, std::function<bool()> held)
    : QObject(&sheet), m_sheet(&sheet), m_held(std::move(held))
{
    sheet.installEventFilter(this);
}

void SheetCloseLock::whileDisabled(QWidget &sheet, QAbstractButton &closeButton)
{
    // The QPointer turns null if the button goes first, and the sheet can then be closed.
    new SheetCloseLock(
        sheet, [button = QPointer<QAbstractButton>(&closeButton)] { return button && !button->isEnabled(); });
}

bool SheetCloseLock::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_sheet && m_held()) {
        if (event->type() == QEvent::Close) {
            // QWidget::close() reads the event's accepted flag, so swallowing the event alone
            // would not refuse the close.
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            return true;
    }
    return QObject::eventFilter(watched, event);
}
