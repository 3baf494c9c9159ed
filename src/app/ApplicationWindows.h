#pragma once

#include <QObject>
#include <functional>
#include <memory>

class AppRuntime;
class MainWindow;
class QWidget;
class SettingsWindow;
class Store;

// The application's two windows and their frames. The main window is made at launch with the run's
// title, the larger content font and its content, on the frame kept from the last run, which is kept
// again half a second after each move or resize and when the program ends. The settings window is
// made on first use and reused.
class ApplicationWindows : public QObject
{
    Q_OBJECT
public:
    struct Content
    {
        // The run's runtime profile (settings suite, window title), read anew on each use.
        std::function<AppRuntime()> runtime;
        // Each empty: its window opens without content.
        std::function<QWidget *(Store &)> makeMainContent;
        std::function<QWidget *(Store &)> makeSettingsContent;
    };

    explicit ApplicationWindows(Content content, QObject *parent = nullptr);
    ~ApplicationWindows() override;

    // Makes the main window showing `store`; it stays hidden until brought forward.
    MainWindow &openMainWindow(Store &store);
    // Gives the main window its saved frame, or the default size once its menu bar is filled, and
    // keeps the frame saved from then on.
    void placeMainWindow();
    // Shows the main window, restored when minimised, and gives it the keyboard.
    void bringMainWindowForward();
    void showSettings(Store &store);
    void saveFrame();
    // Drops both windows; they go before the store they show.
    void close();

    MainWindow *mainWindow() const { return m_mainWindow.get(); }
    SettingsWindow *settingsWindow() const { return m_settingsWindow.get(); }

private:
    Content m_content;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<SettingsWindow> m_settingsWindow;
};
