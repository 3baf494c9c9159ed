#include "kit/KeyboardShortcutRules.h"

#include "kit/KeyEquivalent.h"

namespace {

struct PositionKey
{
    char letter;
    quint32 scanCode; // xkb key code: the evdev code plus 8
    int latinKey;
    // The key in the same position of the Russian layout (ЙЦУКЕН). Qt names letters outside
    // Latin-1 by their upper-case code point.
    int cyrillicKey;
};

constexpr PositionKey kKeys[] = {
    {'a', 38, Qt::Key_A, u'Ф'}, {'c', 54, Qt::Key_C, u'С'}, {'v', 55, Qt::Key_V, u'М'},
    {'x', 53, Qt::Key_X, u'Ч'}, {'z', 52, Qt::Key_Z, u'Я'}, {'f', 41, Qt::Key_F, u'А'},
};

} // namespace

std::optional<QChar> KeyboardShortcutRules::positionLetter(int qtKey, quint32 nativeScanCode)
{
    for (const PositionKey &key : kKeys) {
        if (nativeScanCode != 0 && key.scanCode == nativeScanCode)
            return QChar(key.letter);
    }
    // Without a known key code (another platform, a remapped or virtual keyboard) the key itself
    // tells the position, in the Latin or the Russian layout.
    for (const PositionKey &key : kKeys) {
        if (qtKey == key.latinKey || qtKey == key.cyrillicKey)
            return QChar(key.letter);
    }
    return std::nullopt;
}

KeyboardShortcut KeyboardShortcutRules::shortcut(Qt::KeyboardModifiers modifiers, int qtKey,
                                                 quint32 nativeScanCode, bool editorFocused)
{
    const Qt::KeyboardModifiers masked =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const std::optional<QChar> letter = positionLetter(qtKey, nativeScanCode);
    if (!letter)
        return KeyboardShortcut::none;

    const auto command = KeyEquivalent::qtModifiers(true, false, false, false);
    const auto commandShift = KeyEquivalent::qtModifiers(true, false, false, true);
    const auto controlCommand = KeyEquivalent::qtModifiers(true, true, false, false);

    if (masked == controlCommand && *letter == u'f')
        return KeyboardShortcut::toggleFullScreen;
    if (!editorFocused)
        return KeyboardShortcut::none;
    if (masked == commandShift)
        return *letter == u'z' ? KeyboardShortcut::redo : KeyboardShortcut::none;
    if (masked != command)
        return KeyboardShortcut::none;
    switch (letter->unicode()) {
    case u'c':
        return KeyboardShortcut::copy;
    case u'v':
        return KeyboardShortcut::paste;
    case u'x':
        return KeyboardShortcut::cut;
    case u'a':
        return KeyboardShortcut::selectAll;
    case u'z':
        return KeyboardShortcut::undo;
    default:
        return KeyboardShortcut::none;
    }
}
