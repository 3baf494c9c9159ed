/*
 * Takes over both settings suites and registers each default in the suite that the header's key
 * lookup reads.
 */
#include "window/StoredViewSettings.h"

StoredViewSettings::StoredViewSettings(SettingsSuite standard, SettingsSuite run)
    : m_standard(std::move(standard)), m_run(std::move(run))
{
    m_standard.registerDefaults({
        {foldersExpandedKey, true},
        {albumsExpandedKey, true},
        {sidebarPeopleExpandedKey, true},
        {collapsedFolderGroupsKey, QString()},
        {photosByDateKey, false},
        {photosAscendingKey, true},
        {personByDateKey, true},
        {personAscendingKey, true},
    });
    // Registered here because suite() sends this one key to the run's suite.
    m_run.registerDefaults({{showInspectorKey, true}});
}
