#pragma once

#include "window/KestrelaMenuAction.h"

#include <QStringList>

// A photo command of the menu bar set aside until the viewer sheet has gone, with the photo ids that
// were current while the sheet was open.
struct PendingPhotoAction
{
    KestrelaMenuAction action = KestrelaMenuAction::openPhoto;
    QStringList ids = {};

    friend bool operator==(const PendingPhotoAction &, const PendingPhotoAction &) = default;
};
