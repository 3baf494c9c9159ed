#include "kit/SheetCloseLock.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

SheetCloseLock::SheetCloseLock(QWidget &sheet, std::function<bool()> held)
    : QObject(&sheet), m_sheet(&sheet), m_held(std::move(held))
{
    sheet.installEventFilter(this);
}

bool SheetCloseLock::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_sheet && m_held()) {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            return true;
    }
    return QObject::eventFilter(watched, event);
}
