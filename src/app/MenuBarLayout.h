#pragma once

#include "kit/KeyEquivalent.h"
#include "window/KestrelaMenuAction.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What a menu item does. Items of the window menu go to the window that has the focus; every
// other item goes to the application delegate.
enum class MenuCommand
{
    separator,
    about,
    settings,
    quit,
    undoLast,
    forward, // hands a KestrelaMenuAction to the main window
    addFolders,
    sync,
    backup,
    guide,
    minimizeWindow,
    closeWindow,
    toggleFullScreen,
};

struct MenuItemSpec
{
    MenuCommand command = MenuCommand::separator;
    QString title;
    std::optional<KestrelaMenuAction> action;
    KeyEquivalent key;

    bool isSeparator() const { return command == MenuCommand::separator; }
    bool targetsDelegate() const;

    friend bool operator==(const MenuItemSpec &, const MenuItemSpec &) = default;
};

struct MenuSpec
{
    QString title;
    QList<MenuItemSpec> items;
    bool hidden = false;
};

// The whole menu bar as data, in order: built once into the main window's menu bar and checked by
// tests without widgets.
class MenuBarLayout
{
public:
    static const QList<MenuSpec> &menus();
    // The titles of the visible top-level menus that mark a complete menu bar.
    static QStringList visibleTitles();
    // The photo menu's rows: a separator follows the rows of these actions.
    static bool separatorFollows(KestrelaMenuAction action);
};
