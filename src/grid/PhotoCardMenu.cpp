/*
 * Turns the prepared entries into a QMenu in their given order and routes each triggered action to
 * one callback, together with the card's photo.
 */
#include "grid/PhotoCardMenu.h"

#include "kit/ClassicPalette.h"
#include "kit/SymbolPainter.h"

#include <QMenu>

std::unique_ptr<QMenu>
PhotoCardMenu::make(QWidget &parent, const Photo &photo, const QList<PhotoContextMenuEntry> &entries,
                    const std::function<void(PhotoContextItem item, const Photo &photo)> &chosen)
{
    // The menu is both a child of parent and owned by the returned pointer. Destroying it through
    // the pointer detaches it from the parent, so that must happen before the parent goes.
    auto menu = std::make_unique<QMenu>(&parent);
    for (const PhotoContextMenuEntry &entry : entries) {
        if (entry.dividerBefore)
            menu->addSeparator();
        QAction *action = menu->addAction(entry.text);
        action->setEnabled(entry.enabled);
        if (entry.destructive) {
            // A menu item's text takes the menu's colour; the red symbol marks the one that deletes.
            action->setIcon(SymbolPainter::trashIcon(16, ClassicPalette::of(parent).destructive()));
            action->setProperty(destructiveProperty, true);
        }
        const PhotoContextItem item = entry.item;
        // The callback, item and photo are captured by copy, since the references passed in may be
        // gone by the time an item is picked.
        QObject::connect(action, &QAction::triggered, &parent,
                         [chosen, item, photo] { chosen(item, photo); });
    }
    return menu;
}
