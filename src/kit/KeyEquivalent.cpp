#include "kit/KeyEquivalent.h"

Qt::KeyboardModifiers KeyEquivalent::qtModifiers(bool command, bool control, bool option, bool shift)
{
    Qt::KeyboardModifiers modifiers;
    if (command)
        modifiers |= Qt::ControlModifier;
    if (control)
        modifiers |= Qt::MetaModifier;
    if (option)
        modifiers |= Qt::AltModifier;
    if (shift)
        modifiers |= Qt::ShiftModifier;
    return modifiers;
}

QKeySequence KeyEquivalent::keySequence() const
{
    if (isEmpty())
        return {};
    // Qt names letter keys by their upper-case code; punctuation keys by their own character.
    const int code = key.toUpper().unicode();
    return QKeySequence(QKeyCombination(qtModifiers(command, control, option, shift), Qt::Key(code)));
}
