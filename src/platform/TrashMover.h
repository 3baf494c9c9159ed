#pragma once

#include <QString>
#include <QStringList>

// Moves files and folders to the user's freedesktop Trash. Blocking: call it off the main thread.
class TrashMover
{
public:
    struct Result
    {
        // Where each moved item now lies in the Trash, in the order given.
        QStringList trashedPaths;
        // One Russian line per item that could not be moved.
        QStringList failures;
    };

    static Result moveToTrash(const QStringList &paths);

    // Moves one item; returns its path in the Trash, or an empty text on failure. Qt's own move
    // puts the Trash folders into the current working directory when the data folder does not exist
    // yet, so the data folder is made first and only an absolute path that exists afterwards counts.
    static QString moveOne(const QString &path);
};
