/*
 * Computes SHA-256 as hex text over bytes in memory or over what a descriptor yields. A Digest is
 * built, fed with add() any number of times and finished once. The descriptor functions read in
 * pieces, so memory use does not grow with the file; they return the hex text, or an empty text
 * with the errno value or a flag for a length that does not match. ofFile() wraps ofDescriptor()
 * in an open and a close.
 */
#include "platform/Sha256.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

// One digest fed in pieces.
class Digest
{
public:
    Digest() : m_context(EVP_MD_CTX_new(), &EVP_MD_CTX_free)
    {
        // Without a context or the digest the process is out of memory or its libcrypto is broken.
        if (!m_context || EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) != 1)
            throw std::runtime_error("SHA-256 unavailable");
    }

    void add(const char *data, std::size_t size) { EVP_DigestUpdate(m_context.get(), data, size); }

    // Ends the digest: the context takes no further pieces afterwards. The 32 bytes of SHA-256
    // become 64 lowercase hex digits.
    QString finishHex()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(m_context.get(), digest, &length);
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
    }

private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> m_context;
};

} // namespace

QString Sha256::hexOf(const QByteArray &bytes)
{
    Digest digest;
    digest.add(bytes.constData(), std::size_t(bytes.size()));
    return digest.finishHex();
}

// Starts at the descriptor's current position, without rewinding, and leaves it open for the
// caller to close.
Sha256::FileDigest Sha256::ofDescriptor(int descriptor)
{
    Digest digest;
    std::vector<char> piece(pieceSize);
    for (;;) {
        const ssize_t count = ::read(descriptor, piece.data(), piece.size());
        if (count < 0) {
            // A signal broke in before any byte was read, so the same read can be repeated without
            // loss.
            if (errno == EINTR)
                continue;
            return {{}, errno};
        }
        if (count == 0)
            break;
        digest.add(piece.data(), std::size_t(count));
    }
    return {digest.finishHex(), 0};
}

Sha256::FileDigest Sha256::ofDescriptorUpTo(int descriptor, qint64 size)
{
    Digest digest;
    std::vector<char> piece(pieceSize);
    qint64 left = size;
    // One byte more than asked for tells a file that grew.
    for (;;) {
        // With a size of 10, reads ask for what is left of the 10 bytes, then for 1 more; only an
        // end of file there gives a digest. A size of 0 goes straight to that last probe.
        const std::size_t wanted = left > 0 ? std::size_t(std::min<qint64>(left, qint64(piece.size()))) : 1;
        const ssize_t count = ::read(descriptor, piece.data(), wanted);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return {{}, errno};
        }
        if (left == 0) {
            if (count > 0)
                return {{}, 0, true};
            return {digest.finishHex(), 0};
        }
        // The file ended early, which is reported the same way as one that grew.
        if (count == 0)
            return {{}, 0, true};
        digest.add(piece.data(), std::size_t(count));
        left -= count;
    }
}

Sha256::FileDigest Sha256::ofFile(const QString &path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return {{}, errno};
    FileDigest result = ofDescriptor(descriptor);
    // A failed close discards the digest, but an earlier read error is kept since it came first.
    if (::close(descriptor) != 0 && result.error == 0)
        result = {{}, errno};
    return result;
}
