/*
 * Checks which menu items are enabled, and the undo item's title, for a given state of the store,
 * its running work and the photos a menu would act on. Items are looked up in the real menu
 * layout, so a test fails if its item leaves the menus. Each test starts from a default state or
 * from idleStore(), changes a few members and passes item and state to validateMenuItem(). Two
 * tables then cover kinds of work and selections of photos.
 */
#include "app/MenuValidation.h"

#include <gtest/gtest.h>

namespace {

// Finds the first item where both command and action match. With the default action only items
// without one match, so forwarded items must be asked for through forwarded(). It throws when
// nothing matches, which fails the test instead of validating some other item. The reference
// points into the list menus() gives, so that list must outlive the call.
const MenuItemSpec &itemOf(MenuCommand command, std::optional<KestrelaMenuAction> action = std::nullopt)
{
    for (const MenuSpec &menu : MenuBarLayout::menus()) {
        for (const MenuItemSpec &item : menu.items) {
            if (item.command == command && item.action == action)
                return item;
        }
    }
    throw std::logic_error("no such menu item");
}

const MenuItemSpec &forwarded(KestrelaMenuAction action)
{
    return itemOf(MenuCommand::forward, action);
}

MenuValidationState idleStore()
{
    MenuValidationState state;
    state.hasStore = true;
    return state;
}

using MenuPhoto = MenuValidationState::Photo;
// The first flag is false only for the offline photo, the second true only for the one to review,
// so each of the latter two differs from the editable photo in a single flag.
const MenuPhoto kEditable{true, false};
const MenuPhoto kOffline{false, false};
const MenuPhoto kNeedsReview{true, true};

} // namespace

TEST(MenuValidation, WithoutAStoreEveryItemIsDisabled)
{
    MenuValidationState state;
    // An editable photo is supplied so that photo items have no other reason to be disabled than
    // the missing store.
    state.menuPhotos = {kEditable};
    for (const MenuSpec &menu : MenuBarLayout::menus()) {
        for (const MenuItemSpec &item : menu.items) {
            if (item.targetsDelegate() && !item.isSeparator()) {
                EXPECT_FALSE(validateMenuItem(item, state).enabled) << item.title.toStdString();
            }
        }
    }
}

TEST(MenuValidation, UndoItemFollowsTheUndoTitle)
{
    MenuValidationState state = idleStore();
    const MenuItemSpec &undo = itemOf(MenuCommand::undoLast);
    MenuItemValidation result = validateMenuItem(undo, state);
    EXPECT_FALSE(result.enabled);
    EXPECT_EQ(result.title, QStringLiteral("Отменить"));

    // The title is appended to the bare word after a space, and its presence is also what enables
    // the item.
    state.undoTitle = QStringLiteral("переименование");
    result = validateMenuItem(undo, state);
    EXPECT_TRUE(result.enabled);
    EXPECT_EQ(result.title, QStringLiteral("Отменить переименование"));

    // A running sync disables undo even though there is still something to undo.
    state.syncing = true;
    EXPECT_FALSE(validateMenuItem(undo, state).enabled);
}

TEST(MenuValidation, StoreCommandsWaitForEveryKindOfWorkButPhotoItemsOnlyForTheUsersForegroundWork)
{
    // Each row after "idle" turns on exactly one flag, so a changed result points to that flag.
    // Background sync separates the store commands from the catalog commands, and reading for the
    // inspector separates the photo items from both.
    const struct
    {
        const char *name;
        bool busy, syncing, recycling;
        bool readingForInspector;
        bool storeCommands;   // add folders, check links, back up
        bool catalogCommands; // index, links, restore
        bool photoItems;
    } cases[] = {
        {"idle", false, false, false, false, true, true, true},
        {"background sync", false, true, false, false, false, true, true},
        {"busy", true, false, false, false, false, false, false},
        // Ticking a photo makes the inspector read it: a photo command waits for that in the queue.
        {"reading the shown photo for the inspector", true, false, false, true, false, false, true},
        {"moving to Trash", false, false, true, false, false, false, false},
    };
    for (const auto &c : cases) {
        MenuValidationState state = idleStore();
        state.busy = c.busy;
        state.syncing = c.syncing;
        state.recycling = c.recycling;
        state.readingForInspector = c.readingForInspector;
        // Present in every row, so a disabled photo item can only come from the work flags, not
        // from an empty selection.
        state.menuPhotos = {kEditable};
        SCOPED_TRACE(c.name);
        for (MenuCommand command : {MenuCommand::addFolders, MenuCommand::sync, MenuCommand::backup})
            EXPECT_EQ(validateMenuItem(itemOf(command), state).enabled, c.storeCommands);
        for (KestrelaMenuAction action :
             {KestrelaMenuAction::indexPhotoText, KestrelaMenuAction::links, KestrelaMenuAction::restore})
            EXPECT_EQ(validateMenuItem(forwarded(action), state).enabled, c.catalogCommands);
        for (KestrelaMenuAction action :
             {KestrelaMenuAction::copyPhoto, KestrelaMenuAction::openPhoto,
              KestrelaMenuAction::rotateClockwise, KestrelaMenuAction::deletePhoto})
            EXPECT_EQ(validateMenuItem(forwarded(action), state).enabled, c.photoItems);
        // The application's own items never depend on the store's work.
        for (MenuCommand command :
             {MenuCommand::about, MenuCommand::settings, MenuCommand::quit, MenuCommand::guide})
            EXPECT_TRUE(validateMenuItem(itemOf(command), state).enabled);
    }
}

TEST(MenuValidation, PhotoItemsByTheMenuPhotos)
{
    using A = KestrelaMenuAction;
    // The order matters: each row's list of booleans is matched to these nine actions by index.
    const QList<A> actions{A::copyPhoto,
                           A::addToAlbum,
                           A::openPhoto,
                           A::renamePhoto,
                           A::revealPhoto,
                           A::rotateClockwise,
                           A::rotateCounterclockwise,
                           A::editMetadata,
                           A::deletePhoto};
    // The rows add up to four rules. Copy, add to album and reveal need at least one photo. Open
    // needs exactly one, offline or not. Rename needs exactly one that is editable. Rotate, edit
    // metadata and delete take several, but one offline photo among two is enough to disable them,
    // as is a single photo to review.
    const struct
    {
        const char *name;
        QList<MenuPhoto> photos;
        QList<bool> enabled; // in the order of `actions`
    } cases[] = {
        {"none", {}, {false, false, false, false, false, false, false, false, false}},
        {"one editable", {kEditable}, {true, true, true, true, true, true, true, true, true}},
        {"two editable", {kEditable, kEditable}, {true, true, false, false, true, true, true, true, true}},
        {"one offline", {kOffline}, {true, true, true, false, true, false, false, false, false}},
        {"one to review", {kNeedsReview}, {true, true, true, false, true, false, false, false, false}},
        {"offline among two",
         {kEditable, kOffline},
         {true, true, false, false, true, false, false, false, false}},
    };
    for (const auto &c : cases) {
        MenuValidationState state = idleStore();
        state.menuPhotos = c.photos;
        for (int i = 0; i < actions.size(); ++i)
            EXPECT_EQ(validateMenuItem(forwarded(actions[i]), state).enabled, c.enabled[i])
                << c.name << ": " << rawValue(actions[i]).toStdString();
    }
}
