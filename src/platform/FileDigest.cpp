#include "platform/FileDigest.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <unistd.h>
#include <vector>

namespace FileDigest {

QString sha256Hex(const unsigned char *digest, std::size_t length)
{
    static constexpr char digits[] = "0123456789abcdef";
    QString text(qsizetype(length * 2), Qt::Uninitialized);
    QChar *out = text.data();
    for (std::size_t i = 0; i < length; ++i) {
        *out++ = QLatin1Char(digits[digest[i] >> 4]);
        *out++ = QLatin1Char(digits[digest[i] & 0x0f]);
    }
    return text;
}

Result ofDescriptor(int descriptor)
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return {{}, ENOMEM};
    std::vector<unsigned char> piece(pieceSize);
    for (;;) {
        const ssize_t count = ::read(descriptor, piece.data(), piece.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return {{}, errno};
        }
        if (count == 0)
            break;
        if (EVP_DigestUpdate(context.get(), piece.data(), std::size_t(count)) != 1)
            return {{}, EIO};
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return {{}, EIO};
    return {sha256Hex(digest, length), 0};
}

Result ofFile(const QString &path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return {{}, errno};
    Result result = ofDescriptor(descriptor);
    if (::close(descriptor) != 0 && result.error == 0)
        result = {{}, errno};
    return result;
}

} // namespace FileDigest
