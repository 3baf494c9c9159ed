#pragma once

#include <QList>
#include <QString>
#include <functional>

// One entry of a context menu as a plain value: a command, a submenu or (without a title) a divider.
// Panes turn a list of them into a menu; tests read and trigger them without one.
struct ContextMenuEntry
{
    QString title;
    bool enabled = true;
    // Drawn as a deleting command.
    bool destructive = false;
    std::function<void()> action;
    QList<ContextMenuEntry> submenu;

    static ContextMenuEntry command(const QString &title, std::function<void()> action, bool enabled = true)
    {
        return {title, enabled, false, std::move(action), {}};
    }
    static ContextMenuEntry divider() { return {}; }
    bool isDivider() const { return title.isEmpty(); }
};
