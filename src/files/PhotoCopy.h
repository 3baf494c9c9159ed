#pragma once

#include "files/CopyCancellation.h"
#include "files/FileOperationError.h"

#include <QString>
#include <functional>
#include <optional>

// Copies one photo file into a folder so that the folder never holds a partial or inconsistent copy
// under the final name: the data goes into a hidden temporary file there (mode 0600), is synchronised,
// the source is checked not to have changed while it was read, mode, times, ownership and extended
// attributes are copied, the source is checked again, and only then does the copy take its name in one
// rename that never replaces a file unless the policy says so. Blocking; for a worker thread.
class PhotoCopy
{
public:
    // What to do when the name is taken.
    enum class Conflict
    {
        ask,
        skip,
        // Keep both: the first free "name (k).ext".
        rename,
        replace,
        stop,
    };
    enum class Result
    {
        copied,
        skipped,
    };
    struct Outcome
    {
        std::optional<Result> result = {};
        std::optional<FileOperationError> error = {};
    };

    using ResolveConflict = std::function<Conflict(const QString &existing)>;

    static Outcome copy(const QString &source, const QString &folder, Conflict conflict,
                        CopyCancellation &progress, const ResolveConflict &resolveConflict,
                        const std::function<void(double fraction)> &update);

    // The keep-both name for k: "IMG_0001 (1).JPG", "README (2)".
    static QString keepBothName(const QString &fileName, int k);
    // The error a cancelled copy ends with.
    static FileOperationError cancelled();
    static QString replacingTheSource();
    static QString changedWhileCopying();
    static QString changedWhileCopyingMetadata();
};
