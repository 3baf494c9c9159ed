#pragma once

#include <QString>
#include <QStringList>

// Moves files and folders to the user's freedesktop Trash: the home Trash for the home's file system,
// a volume's own (".Trash/<uid>" or ".Trash-<uid>" at its top) for another, as file managers do.
// Blocking: call it off the main thread.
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

    struct Outcome
    {
        // Whether the item left its place for the Trash.
        bool moved = false;
        // Its absolute path in the Trash; empty when the Trash gave none that exists.
        QString inTrash;
        // The errno of a refused move; 0 when moved.
        int error = 0;
    };
    // Moves one item and says what became of it, for callers that report each file's reason.
    static Outcome move(const QString &path);
    // Moves the entry `name` of the folder open as the descriptor `folder`, by a rename relative to
    // that descriptor: whatever the folder's path leads to by now, the entry moved is the one in the
    // folder that was opened. `original` is the path the Trash notes as the item's place.
    static Outcome moveAt(int folder, const QByteArray &name, const QString &original);
};
