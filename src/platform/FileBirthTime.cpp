#include "platform/FileBirthTime.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>

std::optional<QDateTime> fileBirthTime(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    struct statx status = {};
    const QByteArray name = QFile::encodeName(path);
    // Cached attributes are enough, and a file on a network share is not asked to sync for a date.
    if (::statx(AT_FDCWD, name.constData(), AT_STATX_DONT_SYNC, STATX_BTIME, &status) != 0 ||
        !(status.stx_mask & STATX_BTIME) || status.stx_btime.tv_sec == 0)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(status.stx_btime.tv_sec) * 1000 +
                                          status.stx_btime.tv_nsec / 1'000'000);
}
