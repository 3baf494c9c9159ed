#pragma once

#include <optional>
#include <sys/stat.h>

// What tells one state of a file from another: which file it is (device and inode), its size and
// its modification and status-change times to the nanosecond.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified = {};
    timespec changed = {};

    static FileIdentity of(const struct stat &facts);
    // Of an open descriptor, or of a path without following a final link; none when the call fails
    // (errno tells why).
    static std::optional<FileIdentity> ofDescriptor(int descriptor);
    static std::optional<FileIdentity> ofPathNoFollow(const char *path);

    bool operator==(const FileIdentity &other) const;
};
