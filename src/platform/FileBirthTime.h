#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// When a file was created, where its file system keeps that (ext4, btrfs, XFS, tmpfs…): Linux gives
// it only through statx, which the stat family and QFileInfo on older systems do not ask for.
// Nothing when the file is missing or its file system keeps no birth time (a zero one included:
// inodes made before the file system kept birth times read as 1970).
std::optional<QDateTime> fileBirthTime(const QString &path);
