#pragma once

#include <QString>
#include <optional>

struct InstanceLockResult;

// An exclusive lock on a file, held for as long as the object lives: an open-file-description lock
// (fcntl F_OFD_SETLK), so two opens of the same file conflict even inside one process, and the
// kernel drops the lock when the process ends however it ends.
class InstanceLock
{
public:
    enum class Failure
    {
        heldElsewhere, // another holder has it
        unavailable,   // the lock file could not be opened or locked at all
    };

    // Creates the file (owner-only) when needed and takes the lock without waiting.
    static InstanceLockResult acquire(const QString &path);

    InstanceLock(InstanceLock &&other) noexcept;
    InstanceLock &operator=(InstanceLock &&other) noexcept;
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;
    ~InstanceLock();

private:
    explicit InstanceLock(int fd) : m_fd(fd) {}

    int m_fd = -1;
};

// The lock, or why there is none.
struct InstanceLockResult
{
    std::optional<InstanceLock> lock;
    std::optional<InstanceLock::Failure> failure;
};
