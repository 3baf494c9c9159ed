#pragma once

#include <QChar>
#include <QKeySequence>

// A menu key equivalent in the design's terms. Here Command becomes Ctrl, Control becomes Meta
// (the Super key), Option becomes Alt; the letter stays.
struct KeyEquivalent
{
    QChar key; // a null character means no key equivalent
    bool command = false;
    bool control = false;
    bool option = false;
    bool shift = false;

    static KeyEquivalent none() { return {}; }
    static KeyEquivalent withCommand(QChar key) { return {key, true}; }
    static KeyEquivalent withControlCommand(QChar key) { return {key, true, true}; }

    bool isEmpty() const { return key.isNull(); }
    QKeySequence keySequence() const;
    // The Qt modifiers that stand for the design's modifier flags.
    static Qt::KeyboardModifiers qtModifiers(bool command, bool control, bool option, bool shift);

    friend bool operator==(const KeyEquivalent &, const KeyEquivalent &) = default;
};
