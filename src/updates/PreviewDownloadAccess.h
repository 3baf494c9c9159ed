#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QUrl>
#include <optional>

// The channel credentials of a verification build: HTTP Basic for the channel's own host, port and
// folder only, taken from the process environment and never stored anywhere.
struct PreviewDownloadAccess
{
    static inline const QString environmentVariable = QStringLiteral("KESTRELA_PREVIEW_HTTP_BASIC");

    QString host;
    int port = 443;
    QString pathPrefix;
    QString user;
    QString password;

    // Absent unless the build's profile is exactly "verification", the feed address is acceptable and
    // the environment holds "user:password" with neither part empty (the password may hold colons).
    static std::optional<PreviewDownloadAccess> make(const std::optional<QUrl> &feed,
                                                     const std::optional<QString> &commercialProfile,
                                                     const QProcessEnvironment &environment);

    struct Challenge
    {
        int previousFailures = 0;
        bool proxy = false;
        QString method; // the scheme of the challenge, such as "Basic"
        QString protocol;
        QString host;
        int port = 443;
    };
    // Whether the credentials may answer this challenge for a request to `request`.
    bool permits(const Challenge &challenge, const std::optional<QUrl> &request) const;
};
