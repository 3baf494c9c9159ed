/*
 * Names, locks and clears the temporary files of a copy. A running copy takes a write lock through
 * hold on a file named by temporaryName; sweep lists the files with such names and removes those
 * on which it gets a read lock, which is refused while another open file description holds the
 * write lock. The name pattern and the lock are all that copies and sweeps share; nothing is kept
 * in memory.
 */
#include "files/CopyLeftovers.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString prefix = QStringLiteral(".kestrela-copy-");

bool lockWholeFile(int descriptor, short type)
{
    // The zeroed start and length make the lock reach from the first byte to the end of the file
    // however far it grows, and F_OFD_SETLK demands a zero l_pid. The call does not wait: a
    // conflicting lock makes it fail at once.
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(descriptor, F_OFD_SETLK, &lock) == 0;
}

bool upperHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Removes `name` from the open folder when it is a leftover of ours.
bool removeIfLeftover(int folder, const QByteArray &name)
{
    struct stat named;
    if (::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid() || named.st_nlink != 1)
        return false;
    // O_NONBLOCK keeps the open from hanging should the name have become a FIFO since fstatat, and
    // O_NOFOLLOW refuses a link put there.
    const int descriptor = ::openat(folder, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    // Compared with the first look, so a file that took over the name between fstatat and openat
    // is left alone.
    struct stat opened;
    // The lock is kept until the name is gone, so no copy can take the file up meanwhile.
    const bool leftover = ::fstat(descriptor, &opened) == 0 && opened.st_dev == named.st_dev &&
                          opened.st_ino == named.st_ino && lockWholeFile(descriptor, F_RDLCK) &&
                          ::unlinkat(folder, name.constData(), 0) == 0;
    ::close(descriptor);
    return leftover;
}

} // namespace

QString CopyLeftovers::temporaryName()
{
    return prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool CopyLeftovers::isTemporaryName(const QString &name)
{
    // 36 is the length of a UUID without braces: 32 digits in groups of 8, 4, 4, 4 and 12, with
    // hyphens at 8, 13, 18 and 23.
    if (name.size() != prefix.size() + 36 || !name.startsWith(prefix))
        return false;
    for (qsizetype i = 0; i < 36; ++i) {
        const QChar c = name.at(prefix.size() + i);
        if (i == 8 || i == 13 || i == 18 || i == 23 ? c != QLatin1Char('-') : !upperHex(c))
            return false;
    }
    return true;
}

bool CopyLeftovers::hold(int descriptor)
{
    return lockWholeFile(descriptor, F_WRLCK);
}

QStringList CopyLeftovers::temporaryNames(const QString &folder)
{
    QStringList names =
        QDir(folder).entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    // The wildcard admits any tail and QDir filters ignore case by default, so each name is
    // checked in full.
    names.removeIf([](const QString &name) { return !isTemporaryName(name); });
    return names;
}

int CopyLeftovers::sweep(const QString &folder)
{
    QList<QByteArray> ours;
    for (const QString &name : temporaryNames(folder))
        ours.append(QFile::encodeName(name));
    if (ours.isEmpty())
        return 0;
    // One open folder serves all removals, so they stay in the same directory even if its path is
    // renamed meanwhile.
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return 0;
    int removed = 0;
    for (const QByteArray &name : ours)
        removed += removeIfLeftover(descriptor, name) ? 1 : 0;
    ::close(descriptor);
    return removed;
}
