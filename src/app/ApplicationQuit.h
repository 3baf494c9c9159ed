#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <functional>

class ApplicationWindows;
class MainWindow;
class QAction;
class QuitSequence;
class Store;
class TimerSource;

// The end of the program. Every route to it asks here: the menu item and its key, the main window's
// close button, the quit key or the window manager's close request while a sheet blocks the window,
// the session's signals. Once the quit sequence has let files in flight finish and stopped a running
// command, the main window's frame is saved, the window accepts its close, `quitting` is announced
// and the event loop is ended.
class ApplicationQuit : public QObject
{
    Q_OBJECT
public:
    // `store` is the delegate's weak reference, whose work quitting waits for while there is one.
    ApplicationQuit(const QPointer<Store> &store, TimerSource &timers, ApplicationWindows &windows,
                    std::function<void()> quitApplication, QObject *parent = nullptr);

    // Hears the main window's close requests, also those Qt drops while a sheet blocks it, and
    // keeps `quitAction` (its key and its menu item) working over a sheet.
    void watch(MainWindow &window, QAction *quitAction);
    // A request while the sequence runs changes nothing.
    void request();

Q_SIGNALS:
    void quitting();

private:
    void finish();

    const QPointer<Store> &m_store;
    ApplicationWindows &m_windows;
    std::function<void()> m_quitApplication;
    QuitSequence *m_sequence;
};
