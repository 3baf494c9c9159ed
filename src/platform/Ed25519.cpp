/*
 * Wraps OpenSSL's EVP interface for Ed25519 signing, verification and key derivation on raw byte
 * arrays. Each call builds its own key and digest context, held by owning pointers that free them
 * on every return path, so nothing is shared between calls. Signing and deriving a public key both
 * go through one helper that checks the private key's length, and OpenSSL failures come back as
 * false, an absent value or an empty array.
 */
#include "platform/Ed25519.h"

#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

struct EvpKeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct DigestContextFree
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
using EvpKey = std::unique_ptr<EVP_PKEY, EvpKeyFree>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextFree>;

const unsigned char *bytes(const QByteArray &array)
{
    return reinterpret_cast<const unsigned char *>(array.constData());
}

// A null result covers both a wrong length and a refusal by OpenSSL, so callers need just one
// test.
EvpKey privateKey(const QByteArray &raw)
{
    if (raw.size() != Ed25519::keySize)
        return nullptr;
    return EvpKey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytes(raw), size_t(raw.size())));
}

} // namespace

bool Ed25519::verify(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature)
{
    if (publicKey.size() != keySize || signature.size() != signatureSize)
        return false;
    EvpKey key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(publicKey), size_t(publicKey.size())));
    DigestContext context(EVP_MD_CTX_new());
    // The digest argument stays null because Ed25519 does its own hashing, and OpenSSL rejects a
    // named digest for it.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // The result is compared with 1 because OpenSSL may also return a negative number for an
    // error, which would count as true in a plain test.
    return EVP_DigestVerify(context.get(), bytes(signature), size_t(signature.size()), bytes(message),
                            size_t(message.size())) == 1;
}

std::optional<QByteArray> Ed25519::sign(const QByteArray &rawPrivateKey, const QByteArray &message)
{
    EvpKey key = privateKey(rawPrivateKey);
    DigestContext context(EVP_MD_CTX_new());
    if (!key || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return std::nullopt;
    QByteArray signature(signatureSize, Qt::Uninitialized);
    // Goes in as the room available and comes back as the number of bytes written.
    size_t length = size_t(signature.size());
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       bytes(message), size_t(message.size())) != 1 ||
        length != size_t(signatureSize))
        return std::nullopt;
    return signature;
}

std::optional<QByteArray> Ed25519::publicKeyOf(const QByteArray &rawPrivateKey)
{
    EvpKey key = privateKey(rawPrivateKey);
    QByteArray publicKey(keySize, Qt::Uninitialized);
    size_t length = size_t(publicKey.size());
    if (!key || EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char *>(publicKey.data()),
                                            &length) != 1)
        return std::nullopt;
    return publicKey;
}

QByteArray Ed25519::generatePrivateKey()
{
    QByteArray seed(keySize, Qt::Uninitialized);
    // An Ed25519 private key is simply 32 random bytes, so no further shaping is needed.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(seed.data()), int(seed.size())) != 1)
        return {};
    return seed;
}
