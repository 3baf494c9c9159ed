#pragma once

#include <QString>
#include <optional>

// What a photo list is sorted by: the photo's (or, in a person's face list, the face's) id, the file
// name, and the shooting date as the catalog sends it.
struct SortPhoto
{
    QString id = {};
    QString name = {};
    std::optional<QString> shotDate = {};

    // The file name of a path inside a folder: its last component, trailing slashes ignored.
    static QString fileName(const QString &rel);
};
