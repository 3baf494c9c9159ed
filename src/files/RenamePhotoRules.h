#pragma once

#include "model/Photo.h"

#include <QString>
#include <optional>

// What the rename sheet does with the name field, without widgets.
namespace RenamePhotoRules {

// The file name the sheet starts with: the last component of the photo's path in its folder.
QString currentName(const Photo &photo);
// The hint under the field, naming the extension of the photo's path (empty without one).
QString hint(const Photo &photo);

// Rename can be pressed: the store is idle and the trimmed name is not empty.
bool canSave(const QString &name, bool busy);

struct SaveDecision
{
    enum class Kind
    {
        // Nothing happens (busy, or a blank name).
        nothing,
        // The name is the current one: close without a command.
        close,
        // A name no file can have: say why and send nothing.
        refuse,
        // Send "rename-photo" with the name as typed.
        send,
    };
    Kind kind = Kind::nothing;
    QString reason = {};
};
SaveDecision decide(const Photo &photo, const QString &name, bool busy);

// After a new catalog: close once the command was sent and the catalog holds the photo under a path
// other than the one it had when the sheet opened.
bool closesAfter(bool saving, const std::optional<QString> &catalogPath, const QString &originalPath);

} // namespace RenamePhotoRules
