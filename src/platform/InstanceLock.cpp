/*
 * Takes an exclusive file lock without waiting and keeps it as an open descriptor in a move-only
 * object.
 */
#include "platform/InstanceLock.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

InstanceLockResult InstanceLock::acquire(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // Close-on-exec matters: a descriptor inherited by a started program would keep the lock
    // alive. A symbolic link at the path makes the open fail.
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return {std::nullopt, Failure::unavailable};
    // Zero start and length cover the whole file.
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return {InstanceLock(fd), std::nullopt};
    // Saved first, since close() may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (error == EAGAIN || error == EACCES)
        return {std::nullopt, Failure::heldElsewhere};
    return {std::nullopt, Failure::unavailable};
}

InstanceLock::InstanceLock(InstanceLock &&other) noexcept : m_fd(other.m_fd)
{
    // Leaves the source nothing to close.
    other.m_fd = -1;
}

InstanceLock &InstanceLock::operator=(InstanceLock &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

InstanceLock::~InstanceLock()
{
    // Closing the only descriptor of the open file description releases the lock.
    if (m_fd >= 0)
        ::close(m_fd);
}
