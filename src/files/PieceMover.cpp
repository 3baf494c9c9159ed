#include "files/PieceMover.h"

#include <cerrno>
#include <cstddef>
#include <unistd.h>

namespace {

constexpr std::size_t pieceSize = std::size_t(1) << 20;

bool inKernelRefused(int error)
{
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF;
}

} // namespace

ssize_t PieceMover::next(int input, int output)
{
    if (m_inKernel) {
        const ssize_t moved = ::copy_file_range(input, nullptr, output, nullptr, pieceSize, 0);
        if (moved > 0)
            return moved;
        if (moved < 0 && !inKernelRefused(errno))
            return -errno;
        // Refused between these file systems, or a file system that reports nothing moved before
        // the end: the buffer goes on from the same offsets and finds the real end itself.
        m_inKernel = false;
    }
    if (m_buffer.empty())
        m_buffer.resize(pieceSize);
    const ssize_t count = ::read(input, m_buffer.data(), m_buffer.size());
    if (count <= 0)
        return count < 0 ? -errno : 0;
    for (ssize_t written = 0; written < count;) {
        const ssize_t step = ::write(output, m_buffer.data() + written, std::size_t(count - written));
        if (step < 0) {
            if (errno == EINTR)
                continue;
            return -errno;
        }
        written += step;
    }
    return count;
}
