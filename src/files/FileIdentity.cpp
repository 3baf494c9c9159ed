/*
 * Takes a snapshot of a file's stat facts, so that two moments can be compared. Both lookups end
 * in the same conversion and differ only in how they reach the file.
 */
#include "files/FileIdentity.h"

FileIdentity FileIdentity::of(const struct stat &facts)
{
    return {facts.st_dev, facts.st_ino, facts.st_size, facts.st_mtim, facts.st_ctim};
}

std::optional<FileIdentity> FileIdentity::ofDescriptor(int descriptor)
{
    struct stat facts;
    if (::fstat(descriptor, &facts) != 0)
        return std::nullopt;
    return of(facts);
}

std::optional<FileIdentity> FileIdentity::ofPathNoFollow(const char *path)
{
    struct stat facts;
    if (::lstat(path, &facts) != 0)
        return std::nullopt;
    return of(facts);
}

bool FileIdentity::operator==(const FileIdentity &other) const
{
    // The status-change time also reveals a chmod, which leaves size and modification time as they
    // were. timespec has no comparison of its own, hence the separate fields.
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
}
