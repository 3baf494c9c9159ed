/*
 * Opens first and then judges the descriptor, not the path, so the check and the later reads
 * concern the same file.
 */
#include "platform/PlainFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool PlainFile::open(QFile &file, const QString &path)
{
    file.close();
    const int descriptor = ::open(QFile::encodeName(path).constData(),
                                  O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat facts = {};
    // `file` owns the descriptor only once all three steps succeed; until then it has to be closed
    // here.
    if (::fstat(descriptor, &facts) != 0 || !S_ISREG(facts.st_mode) ||
        !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    return true;
}

QString PlainFile::openedPath(const QFile &file)
{
    // Holds only while `file` stays open, and only within this process.
    return QStringLiteral("/proc/self/fd/%1").arg(file.handle());
}
