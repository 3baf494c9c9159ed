#pragma once

#include <QString>
#include <optional>

// A photo folder added to the program.
struct Root
{
    QString id = {};
    QString path = {};
    // Identity of the volume holding the folder.
    QString volume = {};
    // The backend's view of reachability; the store lays its own availability findings over it.
    bool online = false;
    // The mount point that held the folder when it was added; a folder found on another mount is not
    // on its drive. Absent for folders added before mounts were recorded.
    std::optional<QString> mount = {};
    // The device and inode the folder had when it was added ("64769:1234"), against which every act on
    // its photos' files checks the folder it opens. Absent until the backend has recorded them.
    std::optional<QString> identity = {};
};
