#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>
#include <optional>

// Why a release record was not accepted. The checker treats every kind alike; tests and the log tell
// them apart.
enum class UpdateFeedError
{
    tooLong,           // the body exceeds the record's size limit
    malformed,         // the envelope or the payload is not the JSON expected
    untrusted,         // the signature does not verify, or the signed record is not acceptable
    badServerResponse, // not a 200 answer from an acceptable address
    transport,         // the request itself failed: offline, time-out, TLS, name not found
};

// The release record of the newest build, as the update channel signs it.
struct UpdateRelease
{
    // One installer package: a .tar.xz of the application folder.
    struct Installer
    {
        QUrl url;
        QString sha256;
        qint64 bytes = 0;

        bool isValid() const;
        friend bool operator==(const Installer &, const Installer &) = default;
    };

    // The processor name whose installer this build reads.
    static inline const QString processor = QStringLiteral("x86_64");
    // The largest body a channel may send.
    static constexpr qsizetype maximumBodySize = 65536;

    QString version;
    QString build;
    QUrl downloadPage;
    std::optional<QMap<QString, Installer>> installers;

    // The installer for this processor, if the record has one.
    std::optional<Installer> installer() const;

    // The address rule: https, a host, and neither user name nor password.
    static bool secureURL(const QUrl &url);

    struct Verified;
    // The only way to a trusted release: checks size, envelope, Ed25519 signature over the exact payload
    // bytes with the raw 32-byte public key, then the record's own rules.
    static Verified verified(const QByteArray &body, const QByteArray &publicKey);

    friend bool operator==(const UpdateRelease &, const UpdateRelease &) = default;
};

struct UpdateRelease::Verified
{
    std::optional<UpdateRelease> release;
    UpdateFeedError error = UpdateFeedError::malformed;
};
