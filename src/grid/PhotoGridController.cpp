/*
 * Keeps one grid view and the main window's state in step, in both directions. Grid signals and
 * keys that select go through select(), which copies the state out, lets PhotoGridSelection edit
 * the copy and writes it back. Changes in the view state or the store run refreshGrid(), which
 * pushes the photos, the checks and the rubber band into the grid. Menu and card actions are first
 * turned into a PhotoActionEffect, which apply() carries out. The grid may be absent at any time,
 * so the methods that use it test for it first.
 */
#include "grid/PhotoGridController.h"

#include "grid/PhotoGridScrollController.h"
#include "grid/PhotoGridView.h"
#include "model/CatalogIndex.h"
#include "store/Store.h"
#include "window/ContentView.h"
#include "window/MainWindowController.h"
#include "window/PeopleSection.h"
#include "window/PhotosSection.h"
#include "window/SlideshowPresenter.h"

#include <QUuid>

PhotoGridController::PhotoGridController(MainWindowController &window, PhotoActionServices services,
                                         TimerSource &timers)
    : m_view(window.view()), m_section(window.photos()), m_people(window.people()), m_store(window.store()),
      m_services(std::move(services))
{
    // The scroller lives in the view's shares, so a controller made later for the same view picks
    // up the existing one instead of creating another.
    if (!m_view.shares().gridScroller)
        m_view.shares().gridScroller = std::make_shared<PhotoGridScrollController>(timers);
    m_scroller = m_view.shares().gridScroller;
    m_section.setPhotoActionPerformer(
        [this](KestrelaMenuAction action, const QStringList &ids) { performPhotoAction(action, ids); });
    connect(&m_view, &ContentView::mutated, this, &PhotoGridController::refreshGrid);
    // The flag set here is used up by the next refreshGrid() that has a grid; it tells a list the
    // user asked for from one the catalog changed by itself.
    connect(&m_view, &ContentView::changed, this, [this](ContentView::Field field) {
        if (field == ContentView::Field::selectedPhotoID && m_grid && m_view.selectedPhotoID())
            m_grid->scrollToPhoto(*m_view.selectedPhotoID());
        if (choosesShownPhotos(field))
            m_otherPhotosChosen = true;
    });
    connect(&m_store, &Store::dataChanged, this, &PhotoGridController::refreshGrid);
}

PhotoGridController::~PhotoGridController()
{
    // The section and the shared scroller can outlive this object. The performer captures this and
    // the scroller points at the grid, so both are cleared here.
    m_section.setPhotoActionPerformer({});
    if (m_scroller)
        m_scroller->setSurface(nullptr);
}

void PhotoGridController::attach(PhotoGridView *grid)
{
    // Without this, a grid that was replaced would go on driving the selection through its old
    // connections.
    if (m_grid)
        m_grid->disconnect(this);
    m_grid = grid;
    m_scroller->setSurface(grid);
    // Null detaches: the scroller has already lost its surface, and there is nothing to connect or
    // fill.
    if (!grid)
        return;
    grid->setContextMenuSource([this](const Photo &photo) { return contextMenu(photo); });
    connect(grid, &PhotoGridView::layoutChanged, this, &PhotoGridController::gridLaidOut);
    connect(grid, &PhotoGridView::thumbnailClicked, this, &PhotoGridController::thumbnailTap);
    connect(grid, &PhotoGridView::labelsClicked, this, &PhotoGridController::clickPhoto);
    connect(grid, &PhotoGridView::checkBoxToggled, this, &PhotoGridController::checkPhoto);
    connect(grid, &PhotoGridView::emptySpaceClicked, this, &PhotoGridController::clearPhotoSelection);
    connect(grid, &PhotoGridView::dragChanged, this, &PhotoGridController::beginOrUpdatePhotoRectangle);
    connect(grid, &PhotoGridView::dragEnded, this, &PhotoGridController::endPhotoRectangle);
    connect(grid, &PhotoGridView::contextItemChosen, this, &PhotoGridController::performContextItem);
    connect(grid, &PhotoGridView::disappeared, this, &PhotoGridController::gridDisappeared);
    // Coming back (from the inline viewer, from the people section) the grid shows the selected photo.
    connect(grid, &PhotoGridView::appeared, this, [this] {
        if (m_grid && m_view.selectedPhotoID())
            m_grid->scrollToPhoto(*m_view.selectedPhotoID());
    });
    // The grid gets its card size and photos before it is asked to scroll, because the selected
    // photo has a place only in a filled layout.
    refreshGrid();
    gridLaidOut();
    if (m_view.selectedPhotoID())
        grid->scrollToPhoto(*m_view.selectedPhotoID());
}

// Lists the fields that filter or order the shown photos. A new field of that kind has to be added
// here; under the default, refreshGrid() would try to hold the old photos in view after the user
// asked for others.
bool PhotoGridController::choosesShownPhotos(ContentView::Field field)
{
    using Field = ContentView::Field;
    switch (field) {
    case Field::tab:
    case Field::selectedRoot:
    case Field::selectedAlbum:
    case Field::selectedYear:
    case Field::jointPeople:
    case Field::placeFilter:
    case Field::search:
    case Field::photosByDate:
    case Field::photosAscending:
        return true;
    default:
        return false;
    }
}

// Without a grid this returns before it touches m_otherPhotosChosen, so a choice made in the
// meantime still counts at the first refresh after attach(). With one, std::exchange reads and
// clears the flag in one step, so the choice affects a single refresh.
void PhotoGridController::refreshGrid()
{
    if (!m_grid)
        return;
    m_grid->setCardSize(m_view.size());
    // A new catalog (an add's photos arriving while it runs) leaves the photos the user looks at where
    // they are.
    m_grid->setPhotos(m_section.shownPhotos(), std::exchange(m_otherPhotosChosen, false)
                                                   ? PhotoGridView::Keep::offset
                                                   : PhotoGridView::Keep::photoInView);
    m_grid->setCheckedPhotos(m_view.checkedPhotos());
    // The rectangle is worked out on a local copy that is not stored, so a refresh leaves the
    // selection state as it was.
    PhotoGridSelectionState state = selection();
    m_grid->setSelectionRectangle(PhotoGridSelection(state).selectionRectangle());
}

void PhotoGridController::gridLaidOut()
{
    if (!m_grid)
        return;
    // handleGridKey() and movePhoto() pass this width on with the card size, so it has to follow
    // every new layout for the keys to match what is on screen.
    m_view.setGridWidth(m_grid->viewport()->width());
}

PhotoCardFrames PhotoGridController::cardFrames() const
{
    if (!m_grid)
        return {};
    return PhotoCardFrames(m_grid->layout(), m_grid->photos());
}

// Drops a rubber band in progress without finishing it: both ends are cleared, while the checked
// photos stay as the drag has left them so far.
void PhotoGridController::gridDisappeared()
{
    m_scroller->stop();
    ContentView::Change change(m_view);
    m_view.setDragStart(std::nullopt);
    m_view.setDragEnd(std::nullopt);
}

PhotoGridSelectionState PhotoGridController::selection() const
{
    return {.checkedPhotos = m_view.checkedPhotos(),
            .selectedPhotoID = m_view.selectedPhotoID(),
            .selectionAnchor = m_view.selectionAnchor(),
            .gridFocusToken = m_view.gridFocusToken(),
            .dragStart = m_view.dragStart(),
            .dragEnd = m_view.dragEnd(),
            .dragBase = m_view.dragBase(),
            .dragExtend = m_view.dragExtend(),
            .dragToggle = m_view.dragToggle()};
}

// The counterpart of selection(). A field added to PhotoGridSelectionState must be copied in both,
// or edits to it are lost on the way back.
void PhotoGridController::store(const PhotoGridSelectionState &state)
{
    ContentView::Change change(m_view);
    m_view.setCheckedPhotos(state.checkedPhotos);
    m_view.setSelectionAnchor(state.selectionAnchor);
    m_view.setDragStart(state.dragStart);
    m_view.setDragEnd(state.dragEnd);
    m_view.setDragBase(state.dragBase);
    m_view.setDragExtend(state.dragExtend);
    m_view.setDragToggle(state.dragToggle);
    m_view.setGridFocusToken(state.gridFocusToken);
    m_view.setSelectedPhotoID(state.selectedPhotoID);
}

// The action edits state through the PhotoGridSelection built on it, and the whole state is
// written back even if nothing changed. The local named selection hides the method, so the state
// has to be read before it is declared.
template <typename Action> void PhotoGridController::select(Action action)
{
    PhotoGridSelectionState state = selection();
    PhotoGridSelection selection(state);
    action(selection);
    store(state);
}

void PhotoGridController::clickPhoto(const Photo &photo, Qt::KeyboardModifiers modifiers)
{
    const QStringList shown = m_section.shownPhotoIDs();
    select([&](PhotoGridSelection &s) { s.clickPhoto(shown, photo.id, modifiers); });
}

void PhotoGridController::checkPhoto(const Photo &photo, bool checked)
{
    select([&](PhotoGridSelection &s) { s.checkPhoto(photo.id, checked); });
}

void PhotoGridController::clearPhotoSelection()
{
    select([](PhotoGridSelection &s) { s.clearPhotoSelection(); });
}

void PhotoGridController::selectAllPhotos()
{
    const QStringList shown = m_section.shownPhotoIDs();
    select([&](PhotoGridSelection &s) { s.selectAllPhotos(shown); });
}

bool PhotoGridController::handleGridKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Keys move through the newest list, so the grid shows it first.
    if (m_grid)
        m_grid->showWaitingPhotos();
    const QStringList shown = m_section.shownPhotoIDs();
    bool handled = false;
    // select() returns nothing, so the answer whether the key was used leaves the lambda through
    // the captured variable.
    select([&](PhotoGridSelection &s) {
        handled = s.handleGridKey(shown, key, modifiers, m_view.gridWidth(), m_view.size());
    });
    return handled;
}

// For callers that have only a key and no modifiers. As in handleGridKey(), the ids are read after
// the grid has taken its waiting photos, so the move and the screen use the same list.
void PhotoGridController::movePhoto(int key)
{
    if (m_grid)
        m_grid->showWaitingPhotos();
    const QStringList shown = m_section.shownPhotoIDs();
    select([&](PhotoGridSelection &s) { s.movePhoto(shown, key, false, m_view.gridWidth(), m_view.size()); });
}

void PhotoGridController::beginOrUpdatePhotoRectangle(ViewPoint start, ViewPoint current,
                                                      ViewPoint viewportPointer,
                                                      Qt::KeyboardModifiers modifiers)
{
    bool band = false;
    // start and current go to the selection together with the card frames, while viewportPointer
    // is meant for the scroller alone.
    select([&](PhotoGridSelection &s) {
        band = s.beginOrUpdatePhotoRectangle(start, current, cardFrames(), modifiers);
    });
    // Only a drag that has become a rubber band scrolls the grid. The callback feeds the
    // scroller's points into updatePhotoRectangle(), so the band can grow without a new drag
    // signal from the grid.
    if (band)
        m_scroller->update(viewportPointer, [this](ViewPoint point) { updatePhotoRectangle(point); });
}

void PhotoGridController::updatePhotoRectangle(ViewPoint point)
{
    select([&](PhotoGridSelection &s) { s.updatePhotoRectangle(point, cardFrames()); });
}

void PhotoGridController::endPhotoRectangle()
{
    // Stopped first, so that the scroller does not move a rectangle that is already closed.
    m_scroller->stop();
    const QStringList shown = m_section.shownPhotoIDs();
    select([&](PhotoGridSelection &s) { s.endPhotoRectangle(shown, cardFrames()); });
}

// The arrows, A and Escape belong to the grid only while it is the photos tab and neither kind of
// preview is open.
bool PhotoGridController::keyboardEnabled() const
{
    return m_view.tab() == ContentView::photosTab && !m_view.preview() && !m_view.inlinePreview();
}

// enabled is a snapshot of keyboardEnabled(), so the configuration has to be fetched again after
// the tab or a preview changes. Its callbacks capture this and must not be called once the
// controller is gone.
PhotoKeyboardConfiguration PhotoGridController::keyboardConfiguration()
{
    PhotoKeyboardConfiguration configuration;
    configuration.enabled = keyboardEnabled();
    configuration.keys = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Down, Qt::Key_Up, Qt::Key_A, Qt::Key_Escape};
    configuration.onlyWhenFocused = true;
    configuration.action = [this](int key, Qt::KeyboardModifiers modifiers) {
        return handleGridKey(key, modifiers);
    };
    configuration.move = [this](int key) { movePhoto(key); };
    return configuration;
}

void PhotoGridController::thumbnailTap(const Photo &photo, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (PhotoKeys::shift | PhotoKeys::command))
        clickPhoto(photo, modifiers);
    else
        openInlinePreview(photo);
}

void PhotoGridController::openInlinePreview(const Photo &photo, const std::optional<QString> &faceID)
{
    m_section.openInlinePreview(photo, faceID);
}

void PhotoGridController::selectPreviewPhoto(const Photo &photo)
{
    m_section.selectPreviewPhoto(photo);
}

QList<PhotoContextMenuEntry> PhotoGridController::contextMenu(const Photo &photo) const
{
    return PhotoActionRules::contextMenu(photo, m_view.checkedPhotos(), m_store.index(), m_store.busy(),
                                         m_store.recycling());
}

void PhotoGridController::performPhotoAction(KestrelaMenuAction action, const QStringList &ids)
{
    // An empty result means that the action does not apply to these ids, and nothing happens.
    if (const auto effect = PhotoActionRules::menuEffect(action, ids, m_store.index(),
                                                         m_view.tab() == ContentView::photosTab))
        apply(*effect);
}

void PhotoGridController::performContextItem(PhotoContextItem item, const Photo &photo)
{
    apply(PhotoActionRules::contextEffect(item, photo, m_section.shownPhotos(), m_view.checkedPhotos()));
}

// An existing file ends here even if there is no service to show it. A missing file, or no way to
// test for one, makes the store check the photo and puts the hint about a disconnected disk in the
// status.
void PhotoGridController::reveal(const Photo &photo)
{
    if (m_services.fileExists && m_services.fileExists(photo.path)) {
        if (m_services.revealFiles)
            m_services.revealFiles({photo.path});
        return;
    }
    m_store.checkUnavailablePhoto(photo);
    m_store.setStatus(revealStatus);
}

// openInline, openSheet, rename and revealPhoto call first(), so their effects must carry at least
// one photo. The draft and rename cases only set view state, leaving the store untouched. Copying
// and revealing do nothing when their service is not set.
void PhotoGridController::apply(const PhotoActionEffect &effect)
{
    using Kind = PhotoActionEffect::Kind;
    switch (effect.kind) {
    case Kind::copyPhotos:
        if (m_services.copyPhotos)
            m_services.copyPhotos(effect.photos);
        break;
    case Kind::addToAlbum:
        m_view.setAlbumDraft(AlbumDraft::make(std::nullopt, effect.ids));
        break;
    case Kind::openInline:
        openInlinePreview(effect.photos.first());
        break;
    case Kind::openSheet:
        m_view.setPreview(PhotoSelection{.photo = effect.photos.first()});
        break;
    case Kind::rename:
        m_view.setRenamePhoto(effect.photos.first());
        break;
    case Kind::revealFiles:
        if (m_services.revealFiles)
            m_services.revealFiles(effect.paths);
        break;
    case Kind::revealPhoto:
        reveal(effect.photos.first());
        break;
    case Kind::photoCommand:
        m_store.photoCommand(effect.command, effect.ids, effect.arguments);
        break;
    case Kind::batchMetadata:
        m_view.setBatchMetadataDraft(BatchMetadataDraft{.photos = effect.photos, .section = effect.section});
        break;
    case Kind::deletePhotos:
        m_view.setDeletePhotosDraft(DeletePhotosDraft{.photos = effect.photos});
        break;
    }
}

void PhotoGridController::toggleInlineFaceDrawing()
{
    const auto &selected = m_view.selectedPhotoID();
    // find() gives null for an id the index no longer holds, and that ends the call just as having
    // no selection does.
    const Photo *photo = selected ? m_store.index().photos.find(*selected) : nullptr;
    if (!photo)
        return;
    // A copy, because the pointer leads into the store's index and the setters below notify other
    // code before the photo is used.
    const Photo shown = *photo;
    ContentView::Change change(m_view);
    // Any filter left set could keep the selected photo out of the list, so all of them are
    // cleared along with the change of tab. If the inline viewer is already open, tab and filters
    // stay as they are.
    if (m_view.tab() != ContentView::photosTab && !m_view.inlinePreview()) {
        m_view.setTab(ContentView::photosTab);
        m_view.setSelectedRoot(std::nullopt);
        m_view.setSelectedAlbum(std::nullopt);
        m_view.setSelectedYear(std::nullopt);
        m_view.setPlaceFilter(std::nullopt);
        m_view.setJointPeople({});
        m_view.setSearch(QString());
    }
    if (!m_view.inlinePreview())
        openInlinePreview(shown);
    // Flips the current value, so a second call with the viewer open ends the drawing.
    m_view.setDrawingInlineFace(!m_view.drawingInlineFace());
}

void PhotoGridController::playSlideshow(const QList<Photo> &photos, const std::optional<QString> &start)
{
    SlideshowPresenter *slideshow = m_view.shares().slideshow.get();
    if (!slideshow)
        return;
    // Every tab other than the photos tab takes the people section's title.
    const QString title =
        m_view.tab() == ContentView::photosTab ? m_section.photoTitle() : m_people.peopleTitle();
    slideshow->show(photos, start, title, m_store);
}
