#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QSocketNotifier;

// Reports drives being mounted and unmounted. The kernel flags the mount table file with POLLPRI
// whenever the namespace's mounts change; each change is compared with the last table read and the
// mount points that came or went are reported, wherever they are: a drive may be mounted under
// /media as well as at /data or in a folder under home. A mount point that holds another mount than
// before (a card mounted over the dead mount of one pulled out, or unmounted and another mounted
// there between two reads) is reported gone and come back, so its folders are checked again.
class MountWatcher : public QObject
{
    Q_OBJECT

public:
    // Whether a mount at `mountPoint` may be a drive: anything but the root file system and the
    // kernel's own trees (/proc, /sys, /dev), which never hold photos.
    static bool isDriveMountPoint(const QString &mountPoint);

    explicit MountWatcher(const QString &mountInfoPath = QStringLiteral("/proc/self/mountinfo"),
                          QObject *parent = nullptr);
    ~MountWatcher() override;

    // The watcher of the running program, started on first use; lives as long as the application object.
    static MountWatcher *system();

    // Takes the current table as the starting point and begins watching; false when the table cannot
    // be opened. Starting twice does nothing.
    bool start();
    // Compares the table with the last one read and reports the differences; run on every change notice.
    void rescan();

Q_SIGNALS:
    void volumeMounted(const QString &mountPoint);
    void volumeUnmounted(const QString &mountPoint);

private:
    // Each drive mount point and the kernel's number of the mount that is visible there.
    QHash<QString, unsigned int> readDriveMounts() const;

    QString m_path;
    int m_descriptor = -1;
    QSocketNotifier *m_notifier = nullptr;
    QHash<QString, unsigned int> m_known;
};
