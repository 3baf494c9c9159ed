#pragma once

#include "kit/KeyboardShortcutRules.h"

#include <QObject>
#include <functional>

class QWidget;

// The application-wide key monitor: gives text fields copy, paste, cut, select-all, undo and redo
// whatever the keyboard layout, and the application its full-screen shortcut. It sees every key
// press before menus and widgets; what it carries out goes no further, so Ctrl+Z in a text field
// undoes typing and never reaches the menu's "Отменить".
class KeyboardShortcutMonitor : public QObject
{
    Q_OBJECT
public:
    using WindowFinder = std::function<QWidget *()>;

    // keyWindow: the window that has the keyboard focus (the active window by default).
    explicit KeyboardShortcutMonitor(QObject *parent = nullptr, WindowFinder keyWindow = {});

    // The text editor that editing shortcuts act on: the focused line edit or text edit.
    static QWidget *textEditor(QWidget *focus);
    static void perform(KeyboardShortcut shortcut, QWidget *editor);
    static void toggleFullScreen(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowFinder m_keyWindow;
};
