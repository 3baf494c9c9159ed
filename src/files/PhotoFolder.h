#pragma once

#include "files/FileOperationError.h"
#include "model/Root.h"
#include "platform/OpenDescriptor.h"

#include <QByteArray>
#include <QString>
#include <optional>

// A photo's folder opened from its added folder as what that is (AddedFolder), then one name at a
// time without following a link, and the file's name in it: every later look at the file and every act
// on it names it inside this descriptor, so a folder swapped for a link meanwhile leads nowhere else.
struct PhotoFolder
{
    OpenDescriptor folder = OpenDescriptor();
    QByteArray name = {};
    std::optional<FileOperationError> error = {};

    // `root` is the photo's added folder as the catalog has it; `outcome` ends a refusal's text with
    // what did not happen ("; удаление отменено.").
    static PhotoFolder open(const Root &root, const QString &photoPath, const QString &outcome);

    static QString swapped();
};
