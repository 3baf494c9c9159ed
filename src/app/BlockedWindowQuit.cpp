#include "app/BlockedWindowQuit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, quint16(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

} // namespace

BlockedWindowQuit::BlockedWindowQuit(QWidget &mainWindow, QKeySequence quitKey,
                                     std::function<void()> requestQuit, QObject *parent)
    : QObject(parent), m_mainWindow(mainWindow), m_quitKey(std::move(quitKey)),
      m_requestQuit(std::move(requestQuit)), m_atoms(serverCloseAtoms())
{
    qApp->installEventFilter(this);
    qApp->installNativeEventFilter(this);
}

BlockedWindowQuit::~BlockedWindowQuit()
{
    if (qApp) {
        qApp->removeNativeEventFilter(this);
        qApp->removeEventFilter(this);
    }
}

BlockedWindowQuit::CloseAtoms BlockedWindowQuit::serverCloseAtoms()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return {};
    return {internAtom(x11->connection(), "WM_PROTOCOLS"), internAtom(x11->connection(), "WM_DELETE_WINDOW")};
}

bool BlockedWindowQuit::blocked()
{
    return QApplication::activeModalWidget() != nullptr;
}

void BlockedWindowQuit::ask()
{
    // Not from inside the event being filtered: quitting may end the sheet that is receiving it.
    QTimer::singleShot(0, this, [this] { m_requestQuit(); });
}

bool BlockedWindowQuit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || m_quitKey.isEmpty() || !blocked())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->isAutoRepeat() || QKeySequence(key->keyCombination()) != m_quitKey)
        return false;
    ask();
    return true;
}

bool BlockedWindowQuit::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || m_atoms.protocols == XCB_ATOM_NONE || !blocked())
        return false;
    const auto *generic = static_cast<const xcb_generic_event_t *>(message);
    if ((generic->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *request = static_cast<const xcb_client_message_event_t *>(message);
    if (request->format != 32 || request->type != m_atoms.protocols ||
        request->data.data32[0] != m_atoms.deleteWindow ||
        !m_mainWindow.testAttribute(Qt::WA_WState_Created) || request->window != m_mainWindow.winId())
        return false;
    ask();
    return true;
}
