/*
 * Builds a set of HTTP Basic credentials tied to the feed's host, port and folder, then decides
 * for each server challenge whether they may answer it. The factory stores the host in lower case
 * and the folder with one closing slash, the forms the later check compares against, so the two
 * must change together.
 */
#include "updates/PreviewDownloadAccess.h"

#include "updates/UpdateRelease.h"

std::optional<PreviewDownloadAccess>
PreviewDownloadAccess::make(const std::optional<QUrl> &feed, const std::optional<QString> &commercialProfile,
                            const QProcessEnvironment &environment)
{
    if (commercialProfile != QStringLiteral("verification") || !feed || !UpdateRelease::secureURL(*feed) ||
        feed->host().isEmpty() || !environment.contains(environmentVariable))
        return std::nullopt;
    const QString credentials = environment.value(environmentVariable);
    const qsizetype colon = credentials.indexOf(u':');
    if (colon <= 0 || colon == credentials.size() - 1)
        return std::nullopt;
    PreviewDownloadAccess access;
    access.host = feed->host().toLower();
    access.port = feed->port(443);
    // The feed's folder with exactly one "/" after it, so a feed at the host's root covers the root.
    QString folder = feed->path();
    // A feed path of /beta/linux/release.json gives the prefix /beta/linux/ and an empty path
    // gives /. The closing slash keeps a neighbour such as /beta/linux-old from matching.
    folder.truncate(folder.lastIndexOf(u'/') + 1);
    while (folder.endsWith(u'/'))
        folder.chop(1);
    access.pathPrefix = folder + u'/';
    access.user = credentials.left(colon);
    access.password = credentials.mid(colon + 1);
    return access;
}

bool PreviewDownloadAccess::permits(const Challenge &challenge, const std::optional<QUrl> &request) const
{
    return challenge.previousFailures == 0 && !challenge.proxy &&
           challenge.method.compare(u"Basic", Qt::CaseInsensitive) == 0 && challenge.protocol == u"https" &&
           challenge.host.toLower() == host && challenge.port == port && request && request->isValid() &&
           request->path().startsWith(pathPrefix);
}
