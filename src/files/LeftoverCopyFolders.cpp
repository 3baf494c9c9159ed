/*
 * Keeps a list of folder paths in the settings; each change reads the whole list, edits it and
 * stores it again. sweepNow touches no settings, so it can run apart from the object, and its
 * answer is what forget expects.
 */
#include "files/LeftoverCopyFolders.h"

#include "files/CopyLeftovers.h"
#include "platform/SettingsSuite.h"
#include "platform/VolumeLookup.h"

#include <QDir>

QStringList LeftoverCopyFolders::folders() const
{
    return m_settings.value(key).toStringList();
}

void LeftoverCopyFolders::remember(const QString &folder)
{
    QStringList known = folders();
    // A folder already known is not added twice and costs no write.
    if (!known.contains(folder)) {
        known.append(folder);
        store(known);
    }
}

void LeftoverCopyFolders::forget(const QStringList &clean)
{
    QStringList known = folders();
    for (const QString &folder : clean)
        known.removeAll(folder);
    store(known);
}

void LeftoverCopyFolders::store(const QStringList &folders)
{
    if (folders.isEmpty())
        m_settings.remove(key);
    else
        m_settings.setValue(key, folders);
    m_settings.sync();
}

QStringList LeftoverCopyFolders::sweepNow(const QStringList &folders)
{
    QStringList clean;
    for (const QString &folder : folders) {
        // A folder out of reach is skipped rather than reported, since an empty listing there
        // would prove nothing.
        if (!VolumeLookup::answers(folder) || !QDir(folder).exists())
            continue;
        CopyLeftovers::sweep(folder);
        // The folder is listed again because sweep returns 0 both when nothing was there and when
        // nothing could be removed.
        if (CopyLeftovers::temporaryNames(folder).isEmpty())
            clean.append(folder);
    }
    return clean;
}
