#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

// SHA-256 fed in pieces, so a large file is hashed without holding it.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(const char *data, qsizetype size);
    void add(const QByteArray &bytes) { add(bytes.constData(), bytes.size()); }
    // The 32-byte digest; the object is spent afterwards.
    QByteArray finish();

    // 64 lowercase hexadecimal digits of a digest.
    static QString hex(const QByteArray &digest);
    static QString hexOf(const QByteArray &bytes);

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};
