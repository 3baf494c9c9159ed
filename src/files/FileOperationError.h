#pragma once

#include <QString>

// A failure of a file operation as the user reads it. The operations' own failures are of two kinds,
// the operation could not complete as asked, or the file changed under it; every other failure
// carries the system's error number, described in Russian.
struct FileOperationError
{
    enum class Kind
    {
        cannotComplete = 1,
        fileChanged = 2,
        system = 3,
    };

    Kind kind = Kind::system;
    // errno for a system failure, else 0.
    int code = 0;
    QString description = {};

    static FileOperationError cannotComplete(const QString &description)
    {
        return {Kind::cannotComplete, 0, description};
    }
    static FileOperationError fileChanged(const QString &description)
    {
        return {Kind::fileChanged, 0, description};
    }
    static FileOperationError system(int error);
};
