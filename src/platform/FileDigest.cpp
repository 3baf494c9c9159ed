/*
 * Computes a file's SHA-256 as hex by feeding it piece by piece to the hash, so memory use does
 * not grow with file size.
 */
#include "platform/FileDigest.h"

#include "platform/Sha256.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace FileDigest {

// Hashes from the descriptor's current offset to the end and leaves it open for the caller.
Result ofDescriptor(int descriptor)
{
    Sha256 hash;
    std::vector<char> piece(pieceSize);
    for (;;) {
        const ssize_t count = ::read(descriptor, piece.data(), piece.size());
        if (count < 0) {
            // A signal interrupted the read before any data arrived, so it is simply repeated.
            if (errno == EINTR)
                continue;
            return {{}, errno};
        }
        if (count == 0)
            break;
        hash.add(piece.data(), qsizetype(count));
    }
    return {Sha256::hex(hash.finish()), 0};
}

Result ofFile(const QString &path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return {{}, errno};
    Result result = ofDescriptor(descriptor);
    // A failed close voids the digest, but never hides an earlier read error.
    if (::close(descriptor) != 0 && result.error == 0)
        result = {{}, errno};
    return result;
}

} // namespace FileDigest
