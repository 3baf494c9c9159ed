/*
 * Tags each alert button with its meaning in a dynamic property, which kind() reads back after the
 * choice.
 */
#include "kit/MessageBoxButtons.h"

#include "kit/ClassicButtonStyle.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

constexpr char kindProperty[] = "kestrelaButtonKind";

} // namespace

QPushButton *MessageBoxButtons::add(QMessageBox &box, const QString &title, Kind kind)
{
    // Within one role the button box keeps the order of insertion.
    QPushButton *button = box.addButton(title, QMessageBox::ActionRole);
    button->setProperty(kindProperty, int(kind));
    if (kind == Kind::cancel)
        box.setEscapeButton(button);
    ClassicButtonStyle::setDestructive(button, kind == Kind::destructive);
    return button;
}

MessageBoxButtons::Kind MessageBoxButtons::kind(const QAbstractButton *button)
{
    // A button without the property reads as 0, which is Kind::plain; a null button counts as
    // cancel.
    return button ? Kind(button->property(kindProperty).toInt()) : Kind::cancel;
}
