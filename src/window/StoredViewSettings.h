#pragma once

#include "platform/SettingsSuite.h"

#include <QString>
#include <QVariant>

// The window's settings that outlive it: the open sidebar sections, the collapsed folder groups, the
// sort orders and the inspector. "showPhotoInspector" lives in the run's suite, the others in the
// application's standard suite, whichever suite the runtime profile uses. Each is written at once and
// stays written, also when it equals the default.
class StoredViewSettings
{
public:
    static inline const QString foldersExpandedKey = QStringLiteral("sidebarFoldersExpanded");
    static inline const QString albumsExpandedKey = QStringLiteral("sidebarAlbumsExpanded");
    static inline const QString sidebarPeopleExpandedKey = QStringLiteral("sidebarPeopleExpanded");
    static inline const QString showInspectorKey = QStringLiteral("showPhotoInspector");
    static inline const QString collapsedFolderGroupsKey = QStringLiteral("collapsedFolderGroups");
    static inline const QString photosByDateKey = QStringLiteral("sortPhotosByDate");
    static inline const QString photosAscendingKey = QStringLiteral("sortPhotosAscending");
    static inline const QString personByDateKey = QStringLiteral("sortPersonByDate");
    static inline const QString personAscendingKey = QStringLiteral("sortPersonAscending");

    // `standard`: the application's own settings; `run`: the run's settings suite. Registers the
    // defaults in both.
    StoredViewSettings(SettingsSuite standard, SettingsSuite run);

    bool flag(const QString &key) const { return suite(key).boolValue(key); }
    QString text(const QString &key) const { return suite(key).textValue(key); }
    void write(const QString &key, const QVariant &value) { suite(key).setValue(key, value); }
    // The run's suite, for panes that keep a setting of their own there.
    SettingsSuite &run() { return m_run; }

private:
    const SettingsSuite &suite(const QString &key) const
    {
        return key == showInspectorKey ? m_run : m_standard;
    }
    SettingsSuite &suite(const QString &key) { return key == showInspectorKey ? m_run : m_standard; }

    SettingsSuite m_standard;
    SettingsSuite m_run;
};
