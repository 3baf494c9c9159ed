#include "window/ContentView.h"

#include "store/Store.h"
#include "window/SlideshowPresenter.h"

ContentView::ContentView(Store &store, SettingsSuite standardDefaults, SettingsSuite runDefaults,
                         QObject *parent)
    : QObject(parent), m_store(store), m_standardDefaults(std::move(standardDefaults)),
      m_runDefaults(std::move(runDefaults))
{
    m_standardDefaults.registerDefaults({
        {foldersExpandedKey, true},
        {albumsExpandedKey, true},
        {sidebarPeopleExpandedKey, true},
        {collapsedFolderGroupsKey, QString()},
        {photosByDateKey, false},
        {photosAscendingKey, true},
        {personByDateKey, true},
        {personAscendingKey, true},
    });
    m_runDefaults.registerDefaults({{showInspectorKey, true}});
    m_foldersExpanded = m_standardDefaults.boolValue(foldersExpandedKey);
    m_albumsExpanded = m_standardDefaults.boolValue(albumsExpandedKey);
    m_sidebarPeopleExpanded = m_standardDefaults.boolValue(sidebarPeopleExpandedKey);
    m_collapsedFolderGroups = m_standardDefaults.textValue(collapsedFolderGroupsKey);
    m_photosByDate = m_standardDefaults.boolValue(photosByDateKey);
    m_photosAscending = m_standardDefaults.boolValue(photosAscendingKey);
    m_personByDate = m_standardDefaults.boolValue(personByDateKey);
    m_personAscending = m_standardDefaults.boolValue(personAscendingKey);
    m_showInspector = m_runDefaults.boolValue(showInspectorKey);
    m_inspectorReadTask.setSingleShot(true);
}

ContentView::~ContentView() = default;

SyncPreferences &ContentView::syncPreferences() const
{
    return m_store.syncPreferences();
}

void ContentView::endChange()
{
    if (--m_changeDepth > 0 || !m_changedInScope)
        return;
    m_changedInScope = false;
    Q_EMIT mutated();
}

void ContentView::announce(Field which)
{
    Q_EMIT changed(which);
    if (m_changeDepth > 0) {
        m_changedInScope = true;
        return;
    }
    Q_EMIT mutated();
}
