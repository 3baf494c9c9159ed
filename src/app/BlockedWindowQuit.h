#pragma once

#include "app/X11WindowEvents.h"

#include <QAbstractNativeEventFilter>
#include <QKeySequence>
#include <QObject>
#include <functional>

class QWidget;

// While a sheet or an alert blocks the main window, Qt gives the window neither its key equivalents
// nor the window manager's request to close it; the program must still end from there (the menu bar
// is `BlockedMenuBar`'s). This hears the quit key in whatever window has the keyboard and, on X11,
// the close request for the blocked main window, and asks to quit. While nothing blocks the window
// it stays out of the way: the menu's own shortcut and the window's close event carry the request.
class BlockedWindowQuit : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    BlockedWindowQuit(QWidget &mainWindow, QKeySequence quitKey, std::function<void()> requestQuit,
                      QObject *parent = nullptr);
    ~BlockedWindowQuit() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static bool blocked();
    void ask();

    QWidget &m_mainWindow;
    QKeySequence m_quitKey;
    std::function<void()> m_requestQuit;
    // Without an X server (Wayland, offscreen) close requests are not heard.
    X11WindowEvents::Codes m_codes;
};
