#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class QSocketNotifier;

// Reports removable volumes being mounted and unmounted. The kernel flags the mount table file with
// POLLPRI whenever the namespace's mounts change; each change is compared with the last table read and
// only mount points under the removable roots are reported.
class MountWatcher : public QObject
{
    Q_OBJECT

public:
    // Whether `mountPoint` lies strictly inside /media, /run/media or /mnt.
    static bool isRemovableMountPoint(const QString &mountPoint);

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
    QSet<QString> readRemovableMountPoints() const;

    QString m_path;
    int m_descriptor = -1;
    QSocketNotifier *m_notifier = nullptr;
    QSet<QString> m_known;
};
