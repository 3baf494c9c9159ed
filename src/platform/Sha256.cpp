#include "platform/Sha256.h"

#include <openssl/evp.h>
#include <stdexcept>

struct Sha256::Context
{
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256() : m_context(std::make_unique<Context>())
{
    // Without a context or the digest the process is out of memory or its libcrypto is broken.
    if (!m_context->context || EVP_DigestInit_ex(m_context->context, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 unavailable");
}

Sha256::~Sha256() = default;

void Sha256::add(const char *data, qsizetype size)
{
    EVP_DigestUpdate(m_context->context, data, size_t(size));
}

QByteArray Sha256::finish()
{
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context->context, reinterpret_cast<unsigned char *>(digest.data()), &length);
    digest.truncate(int(length));
    return digest;
}

QString Sha256::hex(const QByteArray &digest)
{
    return QString::fromLatin1(digest.toHex());
}

QString Sha256::hexOf(const QByteArray &bytes)
{
    Sha256 hash;
    hash.add(bytes);
    return hex(hash.finish());
}
