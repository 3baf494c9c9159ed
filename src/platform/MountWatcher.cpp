/*
 * Turns change notices on the mount table into signals for single mount points by comparing two
 * snapshots. start() opens the table, stores a first snapshot in m_known and hangs a notifier on
 * the descriptor; each notice runs rescan(), which reads the table afresh by its path, compares
 * and emits. The descriptor itself serves only for the notices.
 */
#include "platform/MountWatcher.h"

#include "platform/MountTable.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

bool MountWatcher::isDriveMountPoint(const QString &mountPoint)
{
    static const QStringList kernelTrees = {QStringLiteral("/proc"), QStringLiteral("/sys"),
                                            QStringLiteral("/dev")};
    if (!mountPoint.startsWith(QLatin1Char('/')) || mountPoint == QStringLiteral("/"))
        return false;
    // The added slash makes the match cover whole path components: "/dev/shm" is refused, while
    // "/devices" passes.
    return std::none_of(kernelTrees.begin(), kernelTrees.end(), [&](const QString &tree) {
        return mountPoint == tree || mountPoint.startsWith(tree + QLatin1Char('/'));
    });
}

MountWatcher::MountWatcher(const QString &mountInfoPath, QObject *parent)
    : QObject(parent), m_path(mountInfoPath)
{
}

MountWatcher::~MountWatcher()
{
    // The notifier must go before the descriptor it watches is closed. Deleting a child here also
    // takes it off this object's child list, so QObject does not delete it again.
    delete m_notifier;
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

MountWatcher *MountWatcher::system()
{
    // Becomes null when the application object deletes its child, so no dangling pointer is handed
    // out.
    static QPointer<MountWatcher> watcher;
    if (!watcher) {
        watcher = new MountWatcher(MountTable::systemPath, QCoreApplication::instance());
        watcher->start();
    }
    return watcher;
}

bool MountWatcher::start()
{
    if (m_notifier)
        return true;
    m_descriptor = ::open(m_path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (m_descriptor < 0)
        return false;
    // The snapshot must exist before the first notice: against an empty m_known, rescan() would
    // report every drive already mounted as new.
    m_known = readDriveMounts();
    // mountinfo signals a change as an exceptional condition (POLLPRI), not as readable data.
    m_notifier = new QSocketNotifier(m_descriptor, QSocketNotifier::Exception, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &MountWatcher::rescan);
    return true;
}

QHash<QString, unsigned int> MountWatcher::readDriveMounts() const
{
    QHash<QString, unsigned int> mounts;
    const MountTable table = MountTable::read(m_path);
    // In the kernel's order: a later mount on the same point hides the earlier one.
    for (const MountEntry &entry : table.entries()) {
        if (isDriveMountPoint(entry.mountPoint))
            mounts.insert(entry.mountPoint, entry.mountId);
    }
    return mounts;
}

void MountWatcher::rescan()
{
    const QHash<QString, unsigned int> current = readDriveMounts();
    QStringList gone, added;
    for (auto known = m_known.cbegin(); known != m_known.cend(); ++known) {
        // A missing key reads as 0, so one comparison catches both a point that vanished and one
        // that holds another mount. If /media/a goes from number 40 to 52, it lands in both lists.
        if (current.value(known.key()) != known.value())
            gone.append(known.key());
    }
    for (auto mount = current.cbegin(); mount != current.cend(); ++mount) {
        if (m_known.value(mount.key()) != mount.value())
            added.append(mount.key());
    }
    // Replaced before anything is emitted, so a slot that calls rescan() compares with the new
    // table and does not report the same changes again.
    m_known = current;
    // Sorted, so nested mounts come out parents first when mounted and children first when unmounted.
    std::sort(gone.begin(), gone.end(), std::greater<>());
    std::sort(added.begin(), added.end());
    for (const QString &point : gone)
        Q_EMIT volumeUnmounted(point);
    for (const QString &point : added)
        Q_EMIT volumeMounted(point);
}
