/*
 * Funnels quit requests into one QuitSequence, whose finished signal triggers the closing steps.
 * The store pointer is held by reference, so the caller's QPointer must outlive this object, and
 * each request passes its current value.
 */
#include "app/ApplicationQuit.h"

#include "app/ApplicationWindows.h"
#include "app/BlockedMenuBar.h"
#include "app/BlockedWindowQuit.h"
#include "app/MainWindow.h"
#include "app/QuitSequence.h"
#include "store/Store.h"

#include <QAction>
#include <QMenuBar>

ApplicationQuit::ApplicationQuit(const QPointer<Store> &store, TimerSource &timers,
                                 ApplicationWindows &windows, std::function<void()> quitApplication,
                                 QObject *parent)
    : QObject(parent), m_store(store), m_windows(windows), m_quitApplication(std::move(quitApplication)),
      m_sequence(new QuitSequence(timers, this))
{
    connect(m_sequence, &QuitSequence::finished, this, &ApplicationQuit::finish);
}

void ApplicationQuit::watch(MainWindow &window, QAction *quitAction)
{
    connect(&window, &MainWindow::closeRequested, this, &ApplicationQuit::request);
    // Without a quit action the key sequence is empty, and no menu bar helper is made.
    new BlockedWindowQuit(
        window, quitAction ? quitAction->shortcut() : QKeySequence(), [this] { request(); }, &window);
    if (quitAction)
        new BlockedMenuBar(*window.menuBar(), *quitAction, &window);
}

void ApplicationQuit::request()
{
    m_sequence->request(m_store);
}

void ApplicationQuit::finish()
{
    // Saving needs the window, so it precedes quitting and the callback, whose listeners may tear
    // things down.
    m_windows.saveFrame();
    if (MainWindow *window = m_windows.mainWindow())
        window->allowClosing();
    Q_EMIT quitting();
    m_quitApplication();
}
