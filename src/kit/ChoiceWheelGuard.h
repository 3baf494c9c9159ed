#pragma once

#include <QObject>

// A turn of the wheel over a choice control (a combo box, spin box, slider or tab bar) that does not
// have the keyboard focus scrolls whatever holds the control instead of changing its value: scrolling a
// sheet past its pickers must never pick. A control takes the wheel once the user clicked or tabbed into
// it. One guard serves the whole application, so every control of every window follows the rule.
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
};
