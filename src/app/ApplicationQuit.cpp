#include "app/ApplicationQuit.h"

#include "app/ApplicationWindows.h"
#include "app/BlockedWindowQuit.h"
#include "app/MainWindow.h"
#include "app/QuitSequence.h"
#include "store/Store.h"

ApplicationQuit::ApplicationQuit(const QPointer<Store> &store, TimerSource &timers,
                                 ApplicationWindows &windows, std::function<void()> quitApplication,
                                 QObject *parent)
    : QObject(parent), m_store(store), m_windows(windows), m_quitApplication(std::move(quitApplication)),
      m_sequence(new QuitSequence(timers, this))
{
    connect(m_sequence, &QuitSequence::finished, this, &ApplicationQuit::finish);
}

void ApplicationQuit::watch(MainWindow &window, const QKeySequence &quitKey)
{
    connect(&window, &MainWindow::closeRequested, this, &ApplicationQuit::request);
    new BlockedWindowQuit(
        window, quitKey, [this] { request(); }, &window);
}

void ApplicationQuit::request()
{
    m_sequence->request(m_store);
}

void ApplicationQuit::finish()
{
    m_windows.saveFrame();
    if (MainWindow *window = m_windows.mainWindow())
        window->allowClosing();
    Q_EMIT quitting();
    m_quitApplication();
}
