/*
 * Loads the stored settings into their fields and turns field changes into the two signals. The
 * constructor assigns the fields directly, so loading announces nothing.
 */
#include "window/ContentView.h"

#include "store/Store.h"
#include "window/SlideshowPresenter.h"

ContentView::ContentView(Store &store, SettingsSuite standardDefaults, SettingsSuite runDefaults,
                         QObject *parent)
    : QObject(parent), m_store(store), m_stored(std::move(standardDefaults), std::move(runDefaults)),
      m_batch([this] { Q_EMIT mutated(); })
{
    using Keys = StoredViewSettings;
    m_foldersExpanded = m_stored.flag(Keys::foldersExpandedKey);
    m_albumsExpanded = m_stored.flag(Keys::albumsExpandedKey);
    m_sidebarPeopleExpanded = m_stored.flag(Keys::sidebarPeopleExpandedKey);
    m_collapsedFolderGroups = m_stored.text(Keys::collapsedFolderGroupsKey);
    m_photosByDate = m_stored.flag(Keys::photosByDateKey);
    m_photosAscending = m_stored.flag(Keys::photosAscendingKey);
    m_personByDate = m_stored.flag(Keys::personByDateKey);
    m_personAscending = m_stored.flag(Keys::personAscendingKey);
    m_showInspector = m_stored.flag(Keys::showInspectorKey);
}

ContentView::~ContentView() = default;

SyncPreferences &ContentView::syncPreferences() const
{
    return m_store.syncPreferences();
}

// The field's own signal goes out first, so its listeners have run before `mutated()`. Outside a
// batch `mutated()` follows at once; inside one it waits for the outermost scope to end.
void ContentView::announce(Field which)
{
    Q_EMIT changed(which);
    m_batch.changed();
}
