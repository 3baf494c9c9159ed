/*
 * Turns a list of entry values into menu items in list order, calling itself for nested lists. The
 * title is tested first, so an entry without one becomes a separator whatever else it holds.
 */
#include "kit/ContextMenuBuilder.h"

#include <QAction>
#include <QMenu>

void ContextMenuBuilder::fill(QMenu &menu, const QList<ContextMenuEntry> &entries)
{
    for (const ContextMenuEntry &entry : entries) {
        if (entry.isDivider()) {
            menu.addSeparator();
            continue;
        }
        // A non-empty submenu wins over an action. An entry without an action lands here too, so
        // the command connected below can be called.
        if (!entry.submenu.isEmpty() || !entry.action) {
            QMenu *submenu = menu.addMenu(entry.title);
            submenu->setEnabled(entry.enabled);
            fill(*submenu, entry.submenu);
            continue;
        }
        QAction *action = menu.addAction(entry.title);
        action->setEnabled(entry.enabled);
        // Menus are built anew each time they open; the entry's own command is kept with the action.
        QObject::connect(action, &QAction::triggered, action, [command = entry.action] { command(); });
        if (entry.destructive) {
            QFont font = action->font();
            font.setWeight(QFont::DemiBold);
            action->setFont(font);
        }
    }
}
