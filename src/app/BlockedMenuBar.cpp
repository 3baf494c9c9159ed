#include "app/BlockedMenuBar.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>

BlockedMenuBar::BlockedMenuBar(QMenuBar &menuBar, QAction &quit, QObject *parent)
    : QObject(parent), m_menuBar(menuBar), m_quit(&quit), m_codes(X11WindowEvents::ofServer())
{
    // The window's blocked state reaches its children too.
    m_menuBar.installEventFilter(this);
    for (QAction *title : m_menuBar.actions()) {
        QMenu *menu = title->menu();
        if (!menu)
            continue;
        // After the menu bar's own checks, which would enable items again.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            if (m_blocked)
                offerOnlyQuit(*menu);
        });
        connect(menu, &QMenu::aboutToHide, this, &BlockedMenuBar::restore);
    }
    qApp->installNativeEventFilter(this);
}

BlockedMenuBar::~BlockedMenuBar()
{
    if (qApp)
        qApp->removeNativeEventFilter(this);
}

bool BlockedMenuBar::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::WindowBlocked)
        m_blocked = true;
    else if (event->type() == QEvent::WindowUnblocked)
        m_blocked = false;
    return false;
}

bool BlockedMenuBar::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    const QWidget *window = m_menuBar.window();
    if (eventType != "xcb_generic_event_t" || !m_blocked || !window->testAttribute(Qt::WA_WState_Created) ||
        !X11WindowEvents::isLeftPress(m_codes, message, quint32(window->winId())))
        return false;
    return openMenuUnderPointer();
}

bool BlockedMenuBar::openMenuUnderPointer()
{
    // The press's own position is in the XInput event's later bytes; the pointer is still there.
    const QPoint at = m_menuBar.mapFromGlobal(QCursor::pos());
    if (!m_menuBar.rect().contains(at))
        return false;
    QAction *title = m_menuBar.actionAt(at);
    if (!title || !title->menu() || !title->isEnabled())
        return false;
    // Opened as a click would; a menu is a popup, which no sheet blocks.
    m_menuBar.setActiveAction(title);
    return true;
}

void BlockedMenuBar::offerOnlyQuit(QMenu &menu)
{
    for (QAction *item : menu.actions()) {
        if (item->isSeparator() || item == m_quit)
            continue;
        if (!m_enabledBefore.contains(item))
            m_enabledBefore.insert(item, item->isEnabled());
        item->setEnabled(false);
    }
}

void BlockedMenuBar::restore()
{
    for (auto it = m_enabledBefore.cbegin(); it != m_enabledBefore.cend(); ++it)
        it.key()->setEnabled(it.value());
    m_enabledBefore.clear();
}
