/*
 * Replaces a file in one step: open makes a temporary file in the destination's folder; commit
 * fills it, sets its permissions, syncs it and renames it over the destination. Until that rename
 * the old file keeps its content, and a failure in commit removes the temporary. commit needs an
 * open that returned true. The descriptor and temporary name record what discard still has to
 * clean up.
 */
#include "quillet/AtomicFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

AtomicFileWriter::AtomicFileWriter(std::filesystem::path destination) : m_destination(std::move(destination))
{
}

AtomicFileWriter::~AtomicFileWriter()
{
    discard();
}

bool AtomicFileWriter::open()
{
    std::filesystem::path folder = m_destination.parent_path();
    // A bare name such as "a.jpg" has no parent path. The temporary lies beside the destination
    // because rename cannot cross file systems.
    if (folder.empty())
        folder = ".";
    std::string pattern = (folder / ".quillet-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    m_descriptor = ::mkstemp(name.data());
    if (m_descriptor < 0)
        return false;
    m_temporary = name.data();
    return true;
}

std::optional<std::string> AtomicFileWriter::failure(const std::string &what, int error)
{
    // `error` was taken by value, so the close and unlink here cannot alter the reason reported.
    discard();
    return what + " " + m_destination.string() + ": " + std::strerror(error);
}

void AtomicFileWriter::discard()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
}

std::optional<std::string> AtomicFileWriter::commit(std::span<const std::uint8_t> bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(m_descriptor, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return failure("cannot write", n < 0 ? errno : EIO);
        written += std::size_t(n);
    }
    // The copy gets the permissions a newly created file would get, or those of the file it replaces.
    struct stat existing
    {
    };
    // mkstemp gives mode 0600, so the mode is set explicitly: under a umask of 022 a new file gets
    // 0666 & ~022 = 0644.
    mode_t mode = 0;
    if (::stat(m_destination.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // A drive without permission bits (FAT through FUSE) refuses the call; the copy then has what the
    // drive gives every file, as the file it replaces had.
    if (::fchmod(m_descriptor, mode) != 0 && errno != ENOSYS && errno != ENOTSUP && errno != EPERM)
        return failure("cannot set the permissions of", errno);
    // Before the rename, or a crash could leave the destination's name on incomplete data.
    if (::fsync(m_descriptor) != 0)
        return failure("cannot write", errno);
    const int closed = ::close(m_descriptor);
    // Reset before the result is tested, so that discard does not close the same number twice.
    m_descriptor = -1;
    if (closed != 0)
        return failure("cannot write", errno);
    if (::rename(m_temporary.c_str(), m_destination.c_str()) != 0)
        return failure("cannot replace", errno);
    // The rename used up the temporary name; forgetting it leaves the destructor nothing to
    // unlink.
    m_temporary.clear();
    return std::nullopt;
}
