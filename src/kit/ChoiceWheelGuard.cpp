#include "kit/ChoiceWheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QTabBar>

void ChoiceWheelGuard::install()
{
    if (!qApp || installed())
        return;
    qApp->installEventFilter(new ChoiceWheelGuard(qApp));
}

bool ChoiceWheelGuard::installed()
{
    return qApp && qApp->findChild<ChoiceWheelGuard *>(QString(), Qt::FindDirectChildrenOnly);
}

bool ChoiceWheelGuard::isChoiceControl(const QObject *object)
{
    // A scroll bar is a slider too, but scrolling is what it is for.
    return qobject_cast<const QComboBox *>(object) || qobject_cast<const QAbstractSpinBox *>(object) ||
           qobject_cast<const QTabBar *>(object) ||
           (qobject_cast<const QAbstractSlider *>(object) && !qobject_cast<const QScrollBar *>(object));
}

bool ChoiceWheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish && isChoiceControl(watched)) {
        // Qt hands a control with wheel focus the focus at the first notch, and the wheel with it.
        auto *control = static_cast<QWidget *>(watched);
        if ((control->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
            control->setFocusPolicy(Qt::StrongFocus);
    } else if (event->type() == QEvent::Wheel && isChoiceControl(watched) &&
               !static_cast<QWidget *>(watched)->hasFocus()) {
        // Handled but not accepted: the application hands the turn on to the control's parents, up to
        // the scroll area that holds it.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
