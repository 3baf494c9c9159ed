#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// A turn of the wheel over a choice control (a combo box, spin box, slider or tab bar) scrolls whatever
// holds the control instead of changing its value, unless the user gave the control the keyboard focus
// by clicking or tabbing into it: scrolling a sheet past its pickers must never pick, nor must the
// focus a sheet gives its first control as it opens make that one take the wheel. One guard serves the
// whole application, so every control of every window follows the rule.
class ChoiceWheelGuard : public QObject
{
    Q_OBJECT
public:
    // Puts the guard on the running application; further calls do nothing.
    static void install();
    static bool installed();
    // Whether a turn of the wheel would change the value of `object`.
    static bool isChoiceControl(const QObject *object);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    bool takesWheel(const QWidget &control) const;

    // The widget the user last brought the focus to; none while the focus came otherwise.
    QPointer<QWidget> m_userFocus;
};
