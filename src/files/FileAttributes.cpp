/*
 * Carries ownership, mode, extended attributes and times from one open file to another. The steps
 * run in a fixed order and stop at the first real error; a refusal that unsupportedThere
 * recognises counts as success, so the remaining steps still run.
 */
#include "files/FileAttributes.h"

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

bool unsupportedThere(int error)
{
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

int copyExtendedAttributes(int from, int to)
{
    const ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size < 0)
        return unsupportedThere(errno) ? 0 : errno;
    // The spare byte keeps the buffer size above zero when there are no attributes, since a size
    // of 0 would only ask for the length again.
    std::vector<char> names(static_cast<std::size_t>(size) + 1);
    const ssize_t listed = ::flistxattr(from, names.data(), names.size());
    if (listed < 0)
        return unsupportedThere(errno) ? 0 : errno;
    // The names lie end to end, each closed by a zero byte: for "user.a" and "user.bc" listed is
    // 15 and at goes 0, 7, 15.
    for (ssize_t at = 0; at < listed; at += ssize_t(std::strlen(names.data() + at)) + 1) {
        const char *name = names.data() + at;
        const ssize_t length = ::fgetxattr(from, name, nullptr, 0);
        if (length < 0)
            continue;
        std::vector<char> value(static_cast<std::size_t>(length));
        const ssize_t read = ::fgetxattr(from, name, value.data(), value.size());
        if (read < 0)
            continue;
        if (::fsetxattr(to, name, value.data(), std::size_t(read), 0) != 0 && !unsupportedThere(errno) &&
            errno != EACCES)
            return errno;
    }
    return 0;
}

} // namespace

int FileAttributes::copy(int source, int copy, const struct stat &facts)
{
    // The owner is set before the mode, because a change of owner can clear the set-user-ID and
    // set-group-ID bits that fchmod then puts back.
    if (::fchown(copy, facts.st_uid, facts.st_gid) != 0 && !unsupportedThere(errno))
        return errno;
    if (::fchmod(copy, facts.st_mode & 07777) != 0 && !unsupportedThere(errno))
        return errno;
    if (const int failed = copyExtendedAttributes(source, copy))
        return failed;
    const timespec times[2] = {facts.st_atim, facts.st_mtim};
    if (::futimens(copy, times) != 0 && !unsupportedThere(errno))
        return errno;
    return 0;
}
