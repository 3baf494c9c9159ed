#pragma once

#include <QString>
#include <QStringList>

class SettingsSuite;

// The folders copies were written into that may still hold hidden copy files of ours: a card pulled
// mid-copy keeps them, since nothing can remove a file from a drive that is away. Kept in the settings
// until a sweep finds the folder readable and rid of them, so the first start (or mount) that sees the
// drive again removes them, rather than a later copy into the same folder only. Main thread only; the
// sweeping itself (`sweepNow`) blocks on the drives and belongs on a worker.
class LeftoverCopyFolders
{
public:
    static inline const QString key = QStringLiteral("copy.foldersToSweep");

    explicit LeftoverCopyFolders(SettingsSuite &settings) : m_settings(settings) {}

    QStringList folders() const;
    void remember(const QString &folder);
    // Forgets the folders a sweep left clean.
    void forget(const QStringList &clean);

    // Sweeps each folder (`CopyLeftovers::sweep`) and answers those that can be read and hold no copy
    // file of ours any more; a folder not there now (its drive away) stays remembered.
    static QStringList sweepNow(const QStringList &folders);

private:
    void store(const QStringList &folders);

    SettingsSuite &m_settings;
};
