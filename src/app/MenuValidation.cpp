/*
 * Decides from a snapshot of the store's state whether a menu item is enabled and, for undo, what
 * it is called. validateMenuItem() settles plain commands first, then forwarded actions, and
 * leaves the photo actions to photoItemEnabled(). Nothing is kept between calls, so an answer is
 * only as fresh as the state passed in.
 */
#include "app/MenuValidation.h"

#include <algorithm>

namespace {

bool idle(const MenuValidationState &state)
{
    return !state.busy && !state.syncing && !state.recycling;
}

bool photoItemEnabled(KestrelaMenuAction action, const MenuValidationState &state)
{
    const QList<MenuValidationState::Photo> &photos = state.menuPhotos;
    // The inspector's reading lifts only the busy condition; recycling still disables every photo
    // item.
    if (photos.isEmpty() || (state.busy && !state.readingForInspector) || state.recycling)
        return false;
    const bool allEditable =
        std::all_of(photos.begin(), photos.end(),
                    [](const MenuValidationState::Photo &p) { return p.folderOnline && !p.needsReview; });
    // With two photos, one in an offline folder, opening fails on the count and rotation on
    // allEditable, while adding to an album stays enabled through the default.
    switch (action) {
    case KestrelaMenuAction::openPhoto:
        return photos.size() == 1;
    case KestrelaMenuAction::renamePhoto:
        return photos.size() == 1 && allEditable;
    case KestrelaMenuAction::rotateClockwise:
    case KestrelaMenuAction::rotateCounterclockwise:
    case KestrelaMenuAction::editMetadata:
    case KestrelaMenuAction::deletePhoto:
        return allEditable;
    default:
        return true;
    }
}

} // namespace

QString undoItemTitle(const QString &undoTitle)
{
    return undoTitle.isEmpty() ? QStringLiteral("Отменить") : QStringLiteral("Отменить ") + undoTitle;
}

MenuItemValidation validateMenuItem(const MenuItemSpec &item, const MenuValidationState &state)
{
    MenuItemValidation result;
    // Set before the store check, so the undo item has a title even when it is disabled for want
    // of a store.
    if (item.command == MenuCommand::undoLast)
        result.title = undoItemTitle(state.undoTitle);
    if (!state.hasStore)
        return result;

    switch (item.command) {
    case MenuCommand::undoLast:
        result.enabled = !state.undoTitle.isEmpty() && idle(state);
        return result;
    case MenuCommand::addFolders:
    case MenuCommand::sync:
    case MenuCommand::backup:
        result.enabled = idle(state);
        return result;
    case MenuCommand::forward:
        break;
    default:
        result.enabled = true;
        return result;
    }
    if (!item.action) {
        result.enabled = true;
        return result;
    }
    switch (*item.action) {
    case KestrelaMenuAction::indexPhotoText:
    case KestrelaMenuAction::links:
    case KestrelaMenuAction::restore:
        // Unlike the items that ask idle(), these stay enabled during a sync.
        result.enabled = !state.busy && !state.recycling;
        return result;
    default:
        result.enabled = photoItemEnabled(*item.action, state);
        return result;
    }
}
