/*
 * Two application-wide filters hear the request to quit while a modal widget is up: one takes key
 * presses, the other raw xcb events. Both end in ask(), which runs the callback from the event
 * loop. A request acted on is swallowed; everything else passes through untouched.
 */
#include "app/BlockedWindowQuit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

BlockedWindowQuit::BlockedWindowQuit(QWidget &mainWindow, QKeySequence quitKey,
                                     std::function<void()> requestQuit, QObject *parent)
    : QObject(parent), m_mainWindow(mainWindow), m_quitKey(std::move(quitKey)),
      m_requestQuit(std::move(requestQuit)), m_codes(X11WindowEvents::ofServer())
{
    qApp->installEventFilter(this);
    qApp->installNativeEventFilter(this);
}

BlockedWindowQuit::~BlockedWindowQuit()
{
    // The application may already be gone, and its filter lists with it.
    if (qApp) {
        qApp->removeNativeEventFilter(this);
        qApp->removeEventFilter(this);
    }
}

bool BlockedWindowQuit::blocked()
{
    // Any active modal widget counts, not only one over the main window.
    return QApplication::activeModalWidget() != nullptr;
}

void BlockedWindowQuit::ask()
{
    // Not from inside the event being filtered: quitting may end the sheet that is receiving it.
    QTimer::singleShot(0, this, [this] { m_requestQuit(); });
}

bool BlockedWindowQuit::eventFilter(QObject *watched, QEvent *event)
{
    // Qt passes a key press to the native window object and then to the widget; taking only the
    // widget's keeps one press from asking twice.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || m_quitKey.isEmpty() || !blocked())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // A held key asks once: its repeats are not taken.
    if (key->isAutoRepeat() || QKeySequence(key->keyCombination()) != m_quitKey)
        return false;
    ask();
    return true;
}

bool BlockedWindowQuit::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !blocked() ||
        !m_mainWindow.testAttribute(Qt::WA_WState_Created) ||
        !X11WindowEvents::isCloseRequest(m_codes, message, quint32(m_mainWindow.winId())))
        return false;
    ask();
    return true;
}
