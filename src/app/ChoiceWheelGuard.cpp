#include "app/ChoiceWheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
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

bool ChoiceWheelGuard::takesWheel(const QWidget &control) const
{
    return control.hasFocus() && m_userFocus && m_userFocus == QApplication::focusWidget();
}

bool ChoiceWheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        // Widgets only: the style and the window hear of the focus too.
        if (!watched->isWidgetType())
            break;
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::MouseFocusReason:
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            m_userFocus = static_cast<QWidget *>(watched);
            break;
        // Back in a window or from a control's own list: the focus is where the user left it.
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
            break;
        default:
            m_userFocus = nullptr;
            break;
        }
        break;
    case QEvent::Polish:
        if (isChoiceControl(watched)) {
            // Qt hands a control with wheel focus the focus at the first notch, and the wheel with it.
            auto *control = static_cast<QWidget *>(watched);
            if ((control->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
                control->setFocusPolicy(Qt::StrongFocus);
        }
        break;
    case QEvent::Wheel:
        if (isChoiceControl(watched) && !takesWheel(*static_cast<QWidget *>(watched))) {
            // Handled but not accepted: the application hands the turn on to the control's parents,
            // up to the scroll area that holds it.
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
