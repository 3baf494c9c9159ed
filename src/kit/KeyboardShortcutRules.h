#pragma once

#include <QChar>
#include <Qt>
#include <optional>

// What a key press means to the application-wide key monitor. The editing shortcuts and the full
// screen toggle go by the key's position on the keyboard, so they work in every layout, the
// Russian one included.
enum class KeyboardShortcut
{
    none,
    copy,
    paste,
    cut,
    selectAll,
    undo,
    redo,
    toggleFullScreen,
};

class KeyboardShortcutRules
{
public:
    // The letter of the key's position in the ANSI layout, for the six keys the monitor knows.
    // A known native scan code decides (X11 and Wayland key codes); otherwise a Latin key, or a
    // Cyrillic key of the standard Russian layout, names its position.
    static std::optional<QChar> positionLetter(int qtKey, quint32 nativeScanCode);

    // The shortcut for a key press; editing shortcuts only count while a text editor has the focus.
    static KeyboardShortcut shortcut(Qt::KeyboardModifiers modifiers, int qtKey, quint32 nativeScanCode,
                                     bool editorFocused);

    // Whether the shortcut is carried out by the monitor (and so withheld from menus and widgets).
    static bool isHandled(KeyboardShortcut shortcut) { return shortcut != KeyboardShortcut::none; }
};
