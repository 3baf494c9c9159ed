#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One line of the kernel's mount table (/proc/self/mountinfo).
struct MountEntry
{
    QString mountPoint;
    QString source;
    QString fileSystemType;
    // The kernel's number of the mount, new for every mount while it lasts.
    unsigned int mountId = 0;
    // The device number of the mounted file system (for block devices, that of the device node).
    unsigned int major = 0;
    unsigned int minor = 0;
};

// The mount table of this process's mount namespace, in the kernel's order (later mounts on the same
// point hide earlier ones).
class MountTable
{
public:
    static inline const QString systemPath = QStringLiteral("/proc/self/mountinfo");

    // Where removable drives are mounted: "/media/", "/run/media/" and "/mnt/".
    static const QStringList &removableRoots();

    // Parses mountinfo text; malformed lines are skipped.
    static MountTable parse(const QByteArray &mountInfo);
    // Reads and parses a mountinfo file; an unreadable file gives an empty table.
    static MountTable read(const QString &path = systemPath);

    const QList<MountEntry> &entries() const { return m_entries; }
    // The mount that holds `absolutePath`: the visible mount whose mount point is the longest leading
    // run of whole path components. The path is taken as given (callers resolve links first).
    const MountEntry *containing(const QString &absolutePath) const;

private:
    QList<MountEntry> m_entries;
};
