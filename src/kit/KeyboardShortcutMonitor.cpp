/*
 * Filters key events and carries out the shortcuts that `KeyboardShortcutRules` recognises. Qt
 * first offers a key as a `ShortcutOverride`, which is claimed here, and then sends the key press,
 * which does the work. Both pass the same checks, so a key that is claimed is also the one
 * performed. Editing goes to the editor found from the focus widget, full screen to the window
 * that `m_keyWindow` returns.
 */
#include "kit/KeyboardShortcutMonitor.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// A template because the line edit and the two text edits have these methods by the same names but
// no common base that declares them. Copy and select-all also work in a read-only editor.
template <typename Editor> void performOn(Editor *editor, KeyboardShortcut shortcut, bool readOnly)
{
    switch (shortcut) {
    case KeyboardShortcut::copy:
        editor->copy();
        break;
    case KeyboardShortcut::selectAll:
        editor->selectAll();
        break;
    case KeyboardShortcut::paste:
        if (!readOnly)
            editor->paste();
        break;
    case KeyboardShortcut::cut:
        if (!readOnly)
            editor->cut();
        break;
    case KeyboardShortcut::undo:
        if (!readOnly)
            editor->undo();
        break;
    case KeyboardShortcut::redo:
        if (!readOnly)
            editor->redo();
        break;
    default:
        break;
    }
}

} // namespace

KeyboardShortcutMonitor::KeyboardShortcutMonitor(QObject *parent, WindowFinder keyWindow)
    : QObject(parent), m_keyWindow(std::move(keyWindow))
{
    if (!m_keyWindow)
        m_keyWindow = [] { return QApplication::activeWindow(); };
}

QWidget *KeyboardShortcutMonitor::textEditor(QWidget *focus)
{
    if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QTextEdit *>(focus) ||
        qobject_cast<QPlainTextEdit *>(focus))
        return focus;
    // A combo box that is not editable has no line edit, so the answer is null and editing
    // shortcuts are left to others.
    if (auto *combo = qobject_cast<QComboBox *>(focus))
        return combo->lineEdit();
    // The spin box's accessor for its line edit is protected, so it is looked up as a child.
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(focus))
        return spin->findChild<QLineEdit *>();
    return nullptr;
}

void KeyboardShortcutMonitor::perform(KeyboardShortcut shortcut, QWidget *editor)
{
    // A null editor fails all three casts, so nothing happens.
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        performOn(line, shortcut, line->isReadOnly());
    else if (auto *text = qobject_cast<QTextEdit *>(editor))
        performOn(text, shortcut, text->isReadOnly());
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(editor))
        performOn(plain, shortcut, plain->isReadOnly());
}

void KeyboardShortcutMonitor::toggleFullScreen(QWidget *window)
{
    if (!window)
        return;
    if (window->isFullScreen())
        window->showNormal();
    else
        window->showFullScreen();
}

bool KeyboardShortcutMonitor::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    // An open menu or other popup has the keyboard: its keys are its own.
    if (QApplication::activePopupWidget())
        return false;
    // A key event travels up the parent chain; decide once, at the widget that has the focus.
    QWidget *focus = QApplication::focusWidget();
    // Objects that are not widgets pass this test, as do the focus widget and its window; other
    // widgets are skipped, so a key ignored by the focus widget is not judged again at each
    // parent.
    if (watched->isWidgetType() && focus && watched != focus && watched != focus->window())
        return false;

    auto *key = static_cast<QKeyEvent *>(event);
    QWidget *editor = textEditor(focus);
    const KeyboardShortcut shortcut = KeyboardShortcutRules::shortcut(
        key->modifiers(), key->key(), key->nativeScanCode(), editor != nullptr);
    // Returning false lets the key go on to menus and widgets as usual.
    if (!KeyboardShortcutRules::isHandled(shortcut))
        return false;

    if (type == QEvent::ShortcutOverride) {
        // Claim the key so no menu shortcut fires; the key press that follows carries it out.
        event->accept();
        return true;
    }
    // Full screen needs no editor, so it is handled before `perform`, which would ignore it.
    if (shortcut == KeyboardShortcut::toggleFullScreen)
        toggleFullScreen(m_keyWindow());
    else
        perform(shortcut, editor);
    return true;
}
