/*
 * Routes each menu command to whatever carries it out: a section, a flag on the view or a callback
 * of the window's services. Photo commands are split off first and run on the ids the store holds
 * for the menu, either at once or, with the viewer sheet open, after being parked in the view. The
 * remaining commands change view state, start a slideshow or call a service, and those whose
 * conditions are not met do nothing.
 */
#include "window/MenuActionDispatcher.h"

#include "store/Store.h"
#include "window/ContentView.h"
#include "window/PeopleSection.h"
#include "window/PhotosSection.h"
#include "window/SlideshowPresenter.h"

MenuActionDispatcher::MenuActionDispatcher(ContentView &view, Store &store, PhotosSection &photos,
                                           PeopleSection &people, WindowServices services)
    : m_view(view), m_store(store), m_photos(photos), m_people(people), m_services(std::move(services))
{
}

bool MenuActionDispatcher::isPhotoCommand(KestrelaMenuAction action)
{
    // A range test on the enum's numeric values, both ends included, so it relies on declaration
    // order: a photo command has to be declared between copyPhoto and deletePhoto, and no other
    // command may stand there.
    return int(action) >= int(KestrelaMenuAction::copyPhoto) &&
           int(action) <= int(KestrelaMenuAction::deletePhoto);
}

void MenuActionDispatcher::dispatch(KestrelaMenuAction action)
{
    if (isPhotoCommand(action)) {
        photoCommand(action);
        return;
    }
    switch (action) {
    case KestrelaMenuAction::indexPhotoText:
        if (m_services.indexPhotoText)
            m_services.indexPhotoText();
        break;
    case KestrelaMenuAction::photos:
        showPhotos();
        break;
    case KestrelaMenuAction::people:
        m_people.showPeopleList();
        break;
    case KestrelaMenuAction::inspector:
        m_view.setShowInspector(!m_view.showInspector());
        break;
    case KestrelaMenuAction::duplicates:
        m_view.setShowDuplicates(true);
        break;
    case KestrelaMenuAction::slideshow:
        startSlideshow();
        break;
    case KestrelaMenuAction::links:
        m_view.setShowMissingFiles(true);
        break;
    case KestrelaMenuAction::storage:
        m_view.setShowStorage(true);
        break;
    case KestrelaMenuAction::settings:
        if (m_services.openSettings)
            m_services.openSettings();
        break;
    case KestrelaMenuAction::selectAll:
        // Ticks belong to the grid, so the command is ignored in other sections and while the
        // inline viewer is open.
        if (m_view.tab() == ContentView::photosTab && !m_view.inlinePreview())
            m_photos.selectAllPhotos();
        break;
    case KestrelaMenuAction::restore:
        chooseRestoreFolder();
        break;
    default:
        break;
    }
}

void MenuActionDispatcher::chooseRestoreFolder()
{
    if (!m_services.chooseFolder)
        return;
    // No folder or an empty path leaves the restore path as it was.
    if (const auto folder = m_services.chooseFolder(restorePanelTitle, restorePanelPrompt);
        folder && !folder->isEmpty())
        m_view.setRestorePath(*folder);
}

QList<Photo> MenuActionDispatcher::slideshowPhotos() const
{
    if (m_view.tab() == ContentView::photosTab)
        return m_photos.shownPhotos();
    return m_people.slideshowPhotos();
}

void MenuActionDispatcher::showPhotos()
{
    ContentView::Change change(m_view);
    // This comes before setTab because closeInlinePreview reads the current tab: when it closes a
    // viewer in People it also hides the inspector and clears the selected photo, which it would
    // skip once the tab is Photos.
    m_photos.closeInlinePreview();
    m_view.setPlaceFilter(std::nullopt);
    m_view.setTab(ContentView::photosTab);
    m_view.setSelectedRoot(std::nullopt);
    m_view.setSelectedAlbum(std::nullopt);
    m_view.setSearch(QString());
}

void MenuActionDispatcher::startSlideshow()
{
    // An empty list also stands for "not available": in People it is empty for an unnamed person
    // and in the ignored mode, so no window opens there.
    const QList<Photo> photos = slideshowPhotos();
    if (photos.isEmpty() || !m_view.shares().slideshow)
        return;
    const QString title =
        m_view.tab() == ContentView::photosTab ? m_photos.photoTitle() : m_people.peopleTitle();
    m_view.shares().slideshow->show(photos, m_view.selectedPhotoID(), title, m_store);
}

void MenuActionDispatcher::photoCommand(KestrelaMenuAction action)
{
    const QStringList ids = m_store.menuPhotoIDs();
    if (!m_view.preview()) {
        m_photos.performPhotoAction(action, ids);
        return;
    }
    // The viewer keeps the menu's ids on its photo; they are taken now, before the sheet closes and
    // the ids go back to the grid's selection.
    ContentView::Change change(m_view);
    m_view.setPendingPhotoAction(PendingPhotoAction{action, ids});
    m_view.setPreview(std::nullopt);
}
