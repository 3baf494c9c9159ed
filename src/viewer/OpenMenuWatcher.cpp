/*
 * Watches all events of the application and keeps a set of the menus now shown, signalling only
 * when that set stops or starts being empty.
 */
#include "viewer/OpenMenuWatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>

OpenMenuWatcher::OpenMenuWatcher(QObject *parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

OpenMenuWatcher::~OpenMenuWatcher()
{
    // Null once the application object is gone, and then there is no filter to remove.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool OpenMenuWatcher::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && qobject_cast<QMenu *>(watched)) {
        if (type == QEvent::Hide) {
            closed(watched);
        } else if (!m_open.contains(watched)) {
            m_open.insert(watched);
            // A menu deleted while open sends no hide.
            connect(watched, &QObject::destroyed, this, &OpenMenuWatcher::closed);
            if (m_open.size() == 1)
                Q_EMIT trackingChanged(true);
        }
    }
    return QObject::eventFilter(watched, event);
}

void OpenMenuWatcher::closed(QObject *menu)
{
    // A hide and a deletion both lead here; the second finds nothing to remove and sends no
    // signal.
    if (!m_open.remove(menu))
        return;
    // Otherwise a menu shown again would gain one more connection each time.
    disconnect(menu, &QObject::destroyed, this, &OpenMenuWatcher::closed);
    if (m_open.isEmpty())
        Q_EMIT trackingChanged(false);
}
