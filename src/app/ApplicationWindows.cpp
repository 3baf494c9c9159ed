/*
 * Owns the main and settings windows and asks the Content callbacks for their widgets and the
 * runtime profile. Launch runs openMainWindow, then placeMainWindow, then bringMainWindowForward.
 * After close() both pointers are null, so bringing forward and saving do nothing.
 */
#include "app/ApplicationWindows.h"

#include "app/FrameChangeWatcher.h"
#include "app/MainWindow.h"
#include "app/SettingsWindow.h"
#include "kit/DesignFont.h"
#include "store/AppRuntime.h"
#include "store/TimerSource.h"

#include <QApplication>
#include <QMenuBar>

namespace {

QFont rootFont(const QFont &base)
{
    return DesignFont::pixels(base, 16);
}

} // namespace

ApplicationWindows::ApplicationWindows(Content content, QObject *parent)
    : QObject(parent), m_content(std::move(content))
{
}

ApplicationWindows::~ApplicationWindows()
{
    close();
}

MainWindow &ApplicationWindows::openMainWindow(Store &store)
{
    // A second call destroys the earlier window, so a returned reference lasts only until then or
    // close().
    m_mainWindow = std::make_unique<MainWindow>();
    const AppRuntime runtime = m_content.runtime();
    m_mainWindow->setWindowTitle(runtime.windowTitle());
    m_mainWindow->setFont(rootFont(m_mainWindow->font()));
    // The larger default font is for the window's content; the menu bar keeps the desktop's.
    m_mainWindow->menuBar()->setFont(QApplication::font(m_mainWindow->menuBar()));
    if (m_content.makeMainContent)
        m_mainWindow->setContent(m_content.makeMainContent(store));
    return *m_mainWindow;
}

// Needs openMainWindow first, as the window is dereferenced directly. The unique connection keeps
// a repeated call from saving twice at quit.
void ApplicationWindows::placeMainWindow()
{
    m_mainWindow->restoreFrame(m_content.runtime().standardDefaults());
    new FrameChangeWatcher(*m_mainWindow, QtTimerSource::shared(), [this] { saveFrame(); });
    // The session may end the program without asking; the window's frame is kept all the same.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ApplicationWindows::saveFrame, Qt::UniqueConnection);
}

void ApplicationWindows::bringMainWindowForward()
{
    if (!m_mainWindow)
        return;
    // Plain show() would leave a minimised window minimised, while showNormal() on any other would
    // undo a maximised state.
    if (m_mainWindow->isMinimized())
        m_mainWindow->showNormal();
    else
        m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}

void ApplicationWindows::showSettings(Store &store)
{
    // Content is built for the first store passed; later calls reuse that window and ignore their
    // argument until close() resets it.
    if (!m_settingsWindow) {
        QWidget *content = m_content.makeSettingsContent ? m_content.makeSettingsContent(store) : nullptr;
        m_settingsWindow = std::make_unique<SettingsWindow>(content);
        m_settingsWindow->setFont(rootFont(m_settingsWindow->font()));
    }
    m_settingsWindow->bringForward();
}

void ApplicationWindows::saveFrame()
{
    // aboutToQuit can arrive after close(), when no window is left to save.
    if (!m_mainWindow)
        return;
    SettingsSuite standard = m_content.runtime().standardDefaults();
    m_mainWindow->saveFrame(standard);
}

void ApplicationWindows::close()
{
    m_settingsWindow.reset();
    m_mainWindow.reset();
}
