#pragma once

#include "app/MenuBarLayout.h"

#include <QList>
#include <QString>
#include <optional>

// What the menu's enablement rules need to know of the store, gathered by the delegate.
struct MenuValidationState
{
    // One photo of the menu's photo list that the catalog still knows, in list order.
    struct Photo
    {
        bool folderOnline = false; // its folder is known and online
        bool needsReview = false;
    };

    bool hasStore = false;
    bool busy = false;
    // The work under way is only the inspector's reading of the shown photo, which a photo command
    // waits for in the store's queue: it holds no photo item back.
    bool readingForInspector = false;
    bool syncing = false;
    bool recycling = false;
    QString undoTitle;
    QList<Photo> menuPhotos;
};

struct MenuItemValidation
{
    bool enabled = false;
    std::optional<QString> title; // set for items whose title follows the state
};

// Enablement of the delegate's menu items. Items that act on a window are not validated here.
MenuItemValidation validateMenuItem(const MenuItemSpec &item, const MenuValidationState &state);

// The undo item's title for the backend's last undoable step.
QString undoItemTitle(const QString &undoTitle);
