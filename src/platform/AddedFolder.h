#pragma once

#include "platform/OpenDescriptor.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <sys/types.h>

// An added photo folder opened as what it is: its path walked from "/" one name at a time without
// following a link, and the folder reached checked to be the one recorded when it was added (its device
// and inode, or on a drive mounted anew the drive's identity). Every act on a photo's file starts from
// this descriptor, so an added folder swapped for a link, or for another folder, leads nowhere else.
// Blocking; for a worker thread.
class AddedFolder
{
public:
    // The device and inode the folder had when it was added, as the catalog carries them ("64769:1234").
    struct Identity
    {
        dev_t device = 0;
        ino_t inode = 0;

        static std::optional<Identity> parse(const QString &text);
        friend bool operator==(const Identity &, const Identity &) = default;
    };

    enum class Refusal
    {
        none,
        // A link where a folder was.
        swapped,
        // Another folder than the one recorded.
        replaced,
        // The system refused the opening; `error` says why.
        system,
    };

    struct Opened
    {
        OpenDescriptor folder = OpenDescriptor();
        Refusal refusal = Refusal::none;
        int error = 0;
    };

    // Opens the folder at the absolute `path` and checks it against `recorded` (none: a folder added by
    // an earlier build, of which only the path is known). `onRecordedDrive` is asked only when the
    // folder lies on another device than recorded: whether the drive holding it now is the recorded one.
    static Opened open(const QString &path, const std::optional<Identity> &recorded,
                       const std::function<bool()> &onRecordedDrive);
    // The folder `name` of the open folder `folder`, not following a link.
    static Opened openInside(int folder, const QByteArray &name);

    // Whether a folder found as `now` is the one recorded: the same inode where the drive keeps inode
    // numbers, and the same device or else the recorded drive mounted anew.
    static bool isRecordedFolder(const Identity &recorded, const Identity &now, bool keepsInodeNumbers,
                                 const std::function<bool()> &onRecordedDrive);
    // Whether the file system holding the open `descriptor` keeps its inode numbers; FAT, exFAT, FUSE and
    // SMB make them up while mounted.
    static bool keepsInodeNumbers(int descriptor);
};
