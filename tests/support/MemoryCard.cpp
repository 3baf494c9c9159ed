/*
 * Makes an image file, formats it and mounts it by running the external tools for the card's kind;
 * only exFAT puts a loop device between image and mount. mountAt() notes the loop device and the
 * mount point in members as each comes into being, and the destructor undoes what those members
 * name, so a mount that fails half way is still cleared up. pull() finds the serving process by
 * the same mount point.
 */
#include "support/MemoryCard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// The tools' exit status, their chatter kept out of the test's output.
int quietly(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    // A tool that cannot start, crashes or runs past a minute gives -1, so callers need only
    // compare with 0.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

} // namespace

MemoryCard::~MemoryCard()
{
    // The file system goes before the loop device beneath it, which stays busy while mounted.
    // pull() leaves m_mount set, so a dead mount is unmounted here too.
    if (!m_mount.isEmpty())
        QProcess::execute(u"umount"_s, {m_mount});
    if (!m_device.isEmpty())
        QProcess::execute(u"losetup"_s, {u"-d"_s, m_device});
}

bool MemoryCard::pull()
{
    // The FUSE process serving the mount: the one whose arguments end with the mount point.
    for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        bool isProcess = false;
        const qint64 pid = entry.toLongLong(&isProcess);
        QFile command(u"/proc/"_s + entry + u"/cmdline"_s);
        if (!isProcess || !command.open(QIODevice::ReadOnly))
            continue;
        // Each argument in cmdline ends with a NUL, so the split leaves an empty last piece and
        // the last argument sits at size() - 2: "ntfs-3g", image and mount point give four pieces,
        // with the mount point at index 2.
        const QList<QByteArray> arguments = command.readAll().split('\0');
        if (arguments.size() >= 2 && QFile::decodeName(arguments.value(arguments.size() - 2)) == m_mount &&
            pid != QCoreApplication::applicationPid())
            return ::kill(pid_t(pid), SIGKILL) == 0;
    }
    return false;
}

QString MemoryCard::name(Kind kind)
{
    switch (kind) {
    case Kind::exfat:
        return u"exFAT"_s;
    case Kind::fat:
        return u"FAT32"_s;
    case Kind::ntfs:
        return u"NTFS"_s;
    }
    return {};
}

QString MemoryCard::mountAt(const QString &mount)
{
    struct Tools
    {
        QString make;
        QStringList makeOptions;
        QString mount;
        QString package;
    };
    const Tools tools =
        m_kind == Kind::exfat
            ? Tools{u"mkfs.exfat"_s, {}, u"mount.exfat-fuse"_s, u"exfatprogs and exfat-fuse"_s}
        : m_kind == Kind::fat
            ? Tools{u"mkfs.vfat"_s, {u"-F"_s, u"32"_s}, u"fusefat"_s, u"dosfstools and fusefat"_s}
            : Tools{u"mkntfs"_s, {u"-F"_s, u"-Q"_s}, u"ntfs-3g"_s, u"ntfs-3g"_s};
    QStringList needed{tools.make, tools.mount};
    if (m_kind == Kind::exfat)
        needed << u"losetup"_s;
    for (const QString &tool : needed)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return tool + u" is not installed (scripts/setup installs "_s + tools.package + u")"_s;
    if (!QFile::exists(u"/dev/fuse"_s))
        return u"no /dev/fuse on this machine"_s;
    // Opening for writing empties an image left from before; 64 << 20 is 67108864 bytes.
    QFile file(m_image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(64) << 20))
        return u"cannot make the card's image"_s;
    file.close();
    if (quietly(tools.make, tools.makeOptions + QStringList{m_image}) != 0)
        return tools.make + u" failed"_s;
    QString source = m_image;
    if (m_kind == Kind::exfat) {
        QProcess attach;
        attach.start(u"losetup"_s, {u"-f"_s, u"--show"_s, m_image});
        attach.waitForFinished();
        m_device = QString::fromUtf8(attach.readAllStandardOutput()).trimmed();
        if (attach.exitCode() != 0 || m_device.isEmpty())
            return u"no loop device for the card's image"_s;
        source = m_device;
    }
    QDir().mkpath(mount);
    // The mount point comes last for every kind, since pull() recognises the process by its last
    // argument.
    const QStringList arguments =
        m_kind == Kind::fat ? QStringList{u"-o"_s, u"rw+"_s, source, mount} : QStringList{source, mount};
    if (quietly(tools.mount, arguments) != 0)
        return tools.mount + u" failed"_s;
    // Set only once the mount has succeeded, so the destructor does not try to unmount a path this
    // object never mounted.
    m_mount = mount;
    return QString();
}
