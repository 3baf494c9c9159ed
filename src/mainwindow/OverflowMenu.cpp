/*
 * Refills a menu from a toolbar's collapsed controls, turning each kind of widget into its own
 * kind of entry. State is copied at the time of filling, while a chosen entry goes back to the
 * real button.
 */
#include "mainwindow/OverflowMenu.h"

#include "kit/ClassicButtonStyle.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QPointer>

namespace {

void addButton(QMenu &menu, QAbstractButton *button)
{
    QAction *action = menu.addAction(button->icon(), button->text());
    action->setEnabled(button->isEnabled());
    action->setToolTip(button->toolTip());
    const bool marked = button->isChecked() || ClassicButtonStyle::isSelected(button);
    // Only a marked entry is checkable, so the others show no empty box.
    action->setCheckable(marked);
    action->setChecked(marked);
    // The button may be deleted or disabled after the menu was filled; the entry then does
    // nothing.
    QObject::connect(action, &QAction::triggered, button, [guarded = QPointer<QAbstractButton>(button)] {
        if (guarded && guarded->isEnabled())
            guarded->click();
    });
}

} // namespace

void OverflowMenu::fill(QMenu &menu, const QList<GroupedActionFlow::Collapsed> &controls)
{
    menu.clear();
    menu.setToolTipsVisible(true);
    for (const GroupedActionFlow::Collapsed &control : controls) {
        // No separator goes before a section, at the top, or after another separator.
        auto *label = qobject_cast<QLabel *>(control.widget);
        // A group without a title of its own is set apart from the one before.
        if (control.startsGroup && !(label && control.keepsWithNext) && !menu.actions().isEmpty() &&
            !menu.actions().constLast()->isSeparator())
            menu.addSeparator();
        if (auto *button = qobject_cast<QAbstractButton *>(control.widget)) {
            addButton(menu, button);
        } else if (label) {
            // A symbol alone names nothing.
            if (label->text().isEmpty())
                continue;
            if (control.keepsWithNext) {
                menu.addSection(label->text());
            } else {
                QAction *line = menu.addAction(label->text());
                line->setEnabled(false);
            }
        } else {
            // isHidden() asks about the button itself; isVisible() would be false for every button
            // inside a hidden container.
            for (QAbstractButton *button :
                 control.widget->findChildren<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly))
                if (!button->isHidden())
                    addButton(menu, button);
        }
    }
}
