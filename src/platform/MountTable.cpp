/*
 * Parses the kernel's mountinfo text into entries and finds the mount that holds a given path.
 * parse() skips malformed lines and keeps the rest in file order, which containing() relies on to
 * choose between mounts on the same point.
 */
#include "platform/MountTable.h"

#include <QFile>

namespace {

// mountinfo writes space, tab, newline and backslash in paths as a backslash and three octal digits.
QString unescape(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (c == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], d = field[i + 3];
            auto octal = [](char x) { return x >= '0' && x <= '7'; };
            if (octal(a) && octal(b) && octal(d)) {
                // Example: "\040" gives 0, 4 and 0, so 4 << 3 = 32, a space.
                out.append(char(((a - '0') << 6) | ((b - '0') << 3) | (d - '0')));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return QString::fromUtf8(out);
}

bool isUnder(const QString &path, const QString &mountPoint)
{
    // Root already ends in a slash, so the test below would look one character too far: in "/home"
    // it would find "h".
    if (mountPoint == QStringLiteral("/"))
        return path.startsWith(QLatin1Char('/'));
    // The slash keeps "/media/usb2" from counting as under "/media/usb". Equality is tested first,
    // so at() stays within the path.
    return path == mountPoint ||
           (path.startsWith(mountPoint) && path.at(mountPoint.size()) == QLatin1Char('/'));
}

} // namespace

const QStringList &MountTable::removableRoots()
{
    static const QStringList roots = {QStringLiteral("/media/"), QStringLiteral("/run/media/"),
                                      QStringLiteral("/mnt/")};
    return roots;
}

MountTable MountTable::parse(const QByteArray &mountInfo)
{
    MountTable table;
    for (const QByteArray &line : mountInfo.split('\n')) {
        QList<QByteArray> fields = line.split(' ');
        // A varying number of optional fields precedes the "-", so type and source are counted
        // from it. In "36 35 8:1 / /media/usb rw - ext4 /dev/sdb1" it stands at 6, the lowest
        // index accepted.
        qsizetype separator = fields.indexOf(QByteArray("-"));
        if (fields.size() < 5 || separator < 6 || separator + 2 >= fields.size())
            continue;
        QList<QByteArray> device = fields[2].split(':');
        if (device.size() != 2)
            continue;
        bool majorOk = false, minorOk = false, idOk = false;
        MountEntry entry;
        entry.major = device[0].toUInt(&majorOk);
        entry.minor = device[1].toUInt(&minorOk);
        entry.mountId = fields[0].toUInt(&idOk);
        if (!majorOk || !minorOk || !idOk)
            continue;
        entry.mountPoint = unescape(fields[4]);
        entry.fileSystemType = unescape(fields[separator + 1]);
        entry.source = unescape(fields[separator + 2]);
        if (!entry.mountPoint.startsWith(QLatin1Char('/')))
            continue;
        table.m_entries.append(entry);
    }
    return table;
}

MountTable MountTable::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Proc files report no size; read until the end.
    return parse(file.readAll());
}

const MountEntry *MountTable::containing(const QString &absolutePath) const
{
    // The longest mount point wins: "/media/usb/a" matches both "/" and "/media/usb" and gets the
    // latter.
    const MountEntry *best = nullptr;
    for (const MountEntry &entry : m_entries) {
        if (!isUnder(absolutePath, entry.mountPoint))
            continue;
        // ">=": a later mount on the same point hides the earlier one.
        if (!best || entry.mountPoint.size() >= best->mountPoint.size())
            best = &entry;
    }
    // Points into this table's own entries, so it must not outlive them; null when no mount point
    // contains the path.
    return best;
}
