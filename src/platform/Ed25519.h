#pragma once

#include <QByteArray>
#include <optional>

// Ed25519 (RFC 8032) signatures with raw 32-byte keys.
namespace Ed25519 {

inline constexpr qsizetype keySize = 32;
inline constexpr qsizetype signatureSize = 64;

// Whether `signature` is a valid signature of `message` under the raw public key. A key or signature
// of the wrong length never verifies.
bool verify(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature);

// A signature made with the raw 32-byte private key (the seed); absent for a key of the wrong length.
std::optional<QByteArray> sign(const QByteArray &privateKey, const QByteArray &message);
// The raw public key of a raw private key.
std::optional<QByteArray> publicKeyOf(const QByteArray &privateKey);
// A fresh random private key; empty when the system has no randomness to give.
QByteArray generatePrivateKey();

} // namespace Ed25519
