/*
 * Holds window state behind getters and setters that share two private templates. Setters for
 * passing state go through assign(), those for remembered settings through persist(), which also
 * writes to the settings; both store the value before announce() emits. The batch then decides
 * whether the mutation ends now or with the enclosing scope. Fields do not influence one another
 * here: a caller that needs several to agree sets each of them, inside one `Change`.
 */
#pragma once

#include "model/Album.h"
#include "model/PeopleAlbum.h"
#include "model/PeopleListReturnPosition.h"
#include "model/Person.h"
#include "model/Photo.h"
#include "model/PhotoSelection.h"
#include "model/Root.h"
#include "model/ViewRect.h"
#include "platform/SettingsSuite.h"
#include "window/AlbumDraft.h"
#include "window/BatchMetadataDraft.h"
#include "window/CatalogPurgeRequest.h"
#include "window/ChangeBatch.h"
#include "window/DeletePhotosDraft.h"
#include "window/FolderGroupDraft.h"
#include "window/PendingPhotoAction.h"
#include "window/PeopleAlbumDraft.h"
#include "window/PlacePhotoFilter.h"
#include "window/StoredViewSettings.h"
#include "window/WindowShares.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <concepts>
#include <memory>
#include <optional>

class Store;
class SyncPreferences;

// The main window's state: everything the window remembers while it is open, one field per fact, in
// one plain object that the window owns and every pane reads and writes. Nothing here is saved except
// the stored settings, which read and write their suites at once.
//
// Change notification: every setter stores the value and, when it differs from the old one, emits
// `changed(field)`. A mutation ends with `mutated()`, after which the window's reactions run (see
// ContentViewReactions). Several assignments that belong together are one mutation when made inside
// a `Change` scope, so reactions see them together, as the user's one action.
class ContentView : public QObject
{
    Q_OBJECT

public:
    // The fields that change, in declaration order.
    enum class Field
    {
        // Each enumerator is named after its getter and is passed on by the matching setter. A new
        // field therefore needs an enumerator, a getter, a setter and a member, and a stored one
        // also a read in the constructor.
        selectedPeopleAlbum,
        peopleAlbumDraft,
        deletePeopleAlbum,
        selectedAlbum,
        albumDraft,
        deleteAlbum,
        checkedPhotos,
        selectionAnchor,
        dragStart,
        dragEnd,
        dragBase,
        dragExtend,
        dragToggle,
        jointPeople,
        showJointPeople,
        selectedYear,
        showYears,
        showStorage,
        showDuplicates,
        batchMetadataDraft,
        deletePhotosDraft,
        showPlaces,
        placeFilter,
        pendingPhotoAction,
        tab,
        selectedRoot,
        selectedPerson,
        unnamedReturnPosition,
        peopleMode,
        excludedFaceIDs,
        search,
        foldersExpanded,
        albumsExpanded,
        sidebarPeopleExpanded,
        gridWidth,
        gridFocusToken,
        editPerson,
        deletePerson,
        name,
        size,
        selectedPhotoID,
        showInspector,
        inlinePreview,
        drawingInlineFace,
        preview,
        restorePath,
        showMergePeople,
        renamePhoto,
        showMissingFiles,
        showArchivedRoots,
        archiveRoot,
        purgeRequest,
        groupDraft,
        collapsedFolderGroups,
        pendingScrollRequest,
        personOpenRequest,
        autoPendingPerson,
        photosByDate,
        photosAscending,
        personByDate,
        personAscending,
        scheme,
    };
    // Registers the enumerators with Qt's meta-object system, so a field can be printed or looked
    // up by name. The macro has to come after the enum.
    Q_ENUM(Field)

    enum class ColorScheme
    {
        // A new view starts with this one and keeps it until setScheme() is called.
        light,
        dark,
    };

    // Values for `tab`. They are plain strings compared by content, and setTab() takes any text
    // without checking it, so use these constants rather than literals.
    static inline const QString photosTab = QStringLiteral("photos");
    static inline const QString peopleTab = QStringLiteral("people");
    // Values for `peopleMode`, starting with `all`. As with the tab, the setter accepts any text.
    static inline const QString allMode = QStringLiteral("all");
    static inline const QString unnamedMode = QStringLiteral("unnamed");
    static inline const QString suggestionsMode = QStringLiteral("suggestions");
    static inline const QString ignoredMode = QStringLiteral("ignored");

    // In Qt's device-independent pixels, so a screen with a scale of 2 shows it as 1920 by 1440
    // physical pixels.
    static constexpr QSize minimumWindowSize{960, 720};
    // The cards' size until the user moves the slider.
    static constexpr double defaultCardSize = 190;

    // `standardDefaults`: the application's own settings; `runDefaults`: the run's settings suite.
    ContentView(Store &store, SettingsSuite standardDefaults, SettingsSuite runDefaults,
                QObject *parent = nullptr);
    ~ContentView() override;

    // One user action: the assignments inside it end in one `mutated()`.
    class Change : public ChangeBatch::Scope
    {
    public:
        // Opens the batch here and closes it in the base class's destructor, so `mutated()` is
        // emitted while the scope is being left. Setting the tab and the search text inside one
        // scope gives two `changed()` and one `mutated()`; if both already had those values, it
        // gives neither. The scope keeps a reference into the view and must end before the view is
        // destroyed.
        explicit Change(ContentView &view) : Scope(view.m_batch) {}
    };

    // Objects the panes share through the window, not facts of its state: they announce no change.
    SyncPreferences &syncPreferences() const;
    // Only a reference is kept, so the store has to outlive this object.
    Store &store() const { return m_store; }
    WindowShares &shares() { return m_shares; }
    // The run's settings suite, for panes that keep a setting of their own there.
    SettingsSuite &runSettings() { return m_stored.run(); }

    // The fields, in the order of `Field`.
    const std::optional<QString> &selectedPeopleAlbum() const { return m_selectedPeopleAlbum; }
    // No value clears the selection. An empty optional and one that holds an empty string are
    // different, so going from one to the other is announced as a change.
    void setSelectedPeopleAlbum(const std::optional<QString> &v)
    {
        assign(m_selectedPeopleAlbum, v, Field::selectedPeopleAlbum);
    }
    const std::optional<PeopleAlbumDraft> &peopleAlbumDraft() const { return m_peopleAlbumDraft; }
    void setPeopleAlbumDraft(const std::optional<PeopleAlbumDraft> &v)
    {
        assign(m_peopleAlbumDraft, v, Field::peopleAlbumDraft);
    }
    const std::optional<PeopleAlbum> &deletePeopleAlbum() const { return m_deletePeopleAlbum; }
    void setDeletePeopleAlbum(const std::optional<PeopleAlbum> &v)
    {
        assign(m_deletePeopleAlbum, v, Field::deletePeopleAlbum);
    }
    const std::optional<QString> &selectedAlbum() const { return m_selectedAlbum; }
    void setSelectedAlbum(const std::optional<QString> &v)
    {
        assign(m_selectedAlbum, v, Field::selectedAlbum);
    }
    const std::optional<AlbumDraft> &albumDraft() const { return m_albumDraft; }
    // AlbumDraft declares no equality, so even clearing a draft that is already empty is
    // announced. Check the getter first where that matters.
    void setAlbumDraft(const std::optional<AlbumDraft> &v) { assign(m_albumDraft, v, Field::albumDraft); }
    const std::optional<Album> &deleteAlbum() const { return m_deleteAlbum; }
    void setDeleteAlbum(const std::optional<Album> &v) { assign(m_deleteAlbum, v, Field::deleteAlbum); }
    const QSet<QString> &checkedPhotos() const { return m_checkedPhotos; }
    // Replaces the whole set; to tick one more photo, copy the current set, insert the id and pass
    // the copy back. Sets compare by content, so the order of insertion does not matter.
    void setCheckedPhotos(const QSet<QString> &v) { assign(m_checkedPhotos, v, Field::checkedPhotos); }
    const std::optional<QString> &selectionAnchor() const { return m_selectionAnchor; }
    void setSelectionAnchor(const std::optional<QString> &v)
    {
        assign(m_selectionAnchor, v, Field::selectionAnchor);
    }
    const std::optional<ViewPoint> &dragStart() const { return m_dragStart; }
    // The drag is spread over several fields that nothing here keeps in step: setting the start
    // leaves the end and the base as they were. Assign them in one `Change` when reactions must
    // not see a new start beside an old end.
    void setDragStart(const std::optional<ViewPoint> &v) { assign(m_dragStart, v, Field::dragStart); }
    const std::optional<ViewPoint> &dragEnd() const { return m_dragEnd; }
    void setDragEnd(const std::optional<ViewPoint> &v) { assign(m_dragEnd, v, Field::dragEnd); }
    const QSet<QString> &dragBase() const { return m_dragBase; }
    void setDragBase(const QSet<QString> &v) { assign(m_dragBase, v, Field::dragBase); }
    bool dragExtend() const { return m_dragExtend; }
    void setDragExtend(bool v) { assign(m_dragExtend, v, Field::dragExtend); }
    bool dragToggle() const { return m_dragToggle; }
    void setDragToggle(bool v) { assign(m_dragToggle, v, Field::dragToggle); }
    const QSet<QString> &jointPeople() const { return m_jointPeople; }
    void setJointPeople(const QSet<QString> &v) { assign(m_jointPeople, v, Field::jointPeople); }
    bool showJointPeople() const { return m_showJointPeople; }
    // Independent of the set of people: turning this off does not empty `jointPeople`.
    void setShowJointPeople(bool v) { assign(m_showJointPeople, v, Field::showJointPeople); }
    const std::optional<QString> &selectedYear() const { return m_selectedYear; }
    // The year is held as text and is not checked to be a number.
    void setSelectedYear(const std::optional<QString> &v) { assign(m_selectedYear, v, Field::selectedYear); }
    bool showYears() const { return m_showYears; }
    // The flags that show a section do not exclude each other. Turning this one on leaves
    // `showStorage`, `showDuplicates` and `showPlaces` unchanged, so a caller that switches
    // sections has to turn the others off itself.
    void setShowYears(bool v) { assign(m_showYears, v, Field::showYears); }
    bool showStorage() const { return m_showStorage; }
    void setShowStorage(bool v) { assign(m_showStorage, v, Field::showStorage); }
    bool showDuplicates() const { return m_showDuplicates; }
    void setShowDuplicates(bool v) { assign(m_showDuplicates, v, Field::showDuplicates); }
    const std::optional<BatchMetadataDraft> &batchMetadataDraft() const { return m_batchMetadataDraft; }
    // Holds its own list of photos from the moment of the request; later changes in the store do
    // not update it.
    void setBatchMetadataDraft(const std::optional<BatchMetadataDraft> &v)
    {
        assign(m_batchMetadataDraft, v, Field::batchMetadataDraft);
    }
    const std::optional<DeletePhotosDraft> &deletePhotosDraft() const { return m_deletePhotosDraft; }
    void setDeletePhotosDraft(const std::optional<DeletePhotosDraft> &v)
    {
        assign(m_deletePhotosDraft, v, Field::deletePhotosDraft);
    }
    bool showPlaces() const { return m_showPlaces; }
    void setShowPlaces(bool v) { assign(m_showPlaces, v, Field::showPlaces); }
    const std::optional<PlacePhotoFilter> &placeFilter() const { return m_placeFilter; }
    void setPlaceFilter(const std::optional<PlacePhotoFilter> &v)
    {
        assign(m_placeFilter, v, Field::placeFilter);
    }
    const std::optional<PendingPhotoAction> &pendingPhotoAction() const { return m_pendingPhotoAction; }
    void setPendingPhotoAction(const std::optional<PendingPhotoAction> &v)
    {
        assign(m_pendingPhotoAction, v, Field::pendingPhotoAction);
    }
    const QString &tab() const { return m_tab; }
    // Changes the tab alone. Selections, search text and open drafts stay until their own setters
    // are called.
    void setTab(const QString &v) { assign(m_tab, v, Field::tab); }
    const std::optional<QString> &selectedRoot() const { return m_selectedRoot; }
    // Only the id is kept, and it is not looked up in the store. Readers must allow for a root
    // that no longer exists.
    void setSelectedRoot(const std::optional<QString> &v) { assign(m_selectedRoot, v, Field::selectedRoot); }
    const std::optional<QString> &selectedPerson() const { return m_selectedPerson; }
    void setSelectedPerson(const std::optional<QString> &v)
    {
        assign(m_selectedPerson, v, Field::selectedPerson);
    }
    const std::optional<PeopleListReturnPosition> &unnamedReturnPosition() const
    {
        return m_unnamedReturnPosition;
    }
    void setUnnamedReturnPosition(const std::optional<PeopleListReturnPosition> &v)
    {
        assign(m_unnamedReturnPosition, v, Field::unnamedReturnPosition);
    }
    const QString &peopleMode() const { return m_peopleMode; }
    void setPeopleMode(const QString &v) { assign(m_peopleMode, v, Field::peopleMode); }
    const QSet<QString> &excludedFaceIDs() const { return m_excludedFaceIDs; }
    void setExcludedFaceIDs(const QSet<QString> &v) { assign(m_excludedFaceIDs, v, Field::excludedFaceIDs); }
    const QString &search() const { return m_search; }
    void setSearch(const QString &v) { assign(m_search, v, Field::search); }
    bool foldersExpanded() const { return m_foldersExpanded; }
    // The key passed here must be the one the constructor reads into the same member, or the
    // setting would not come back in the next window.
    void setFoldersExpanded(bool v)
    {
        persist(StoredViewSettings::foldersExpandedKey, m_foldersExpanded, v, Field::foldersExpanded);
    }
    bool albumsExpanded() const { return m_albumsExpanded; }
    void setAlbumsExpanded(bool v)
    {
        persist(StoredViewSettings::albumsExpandedKey, m_albumsExpanded, v, Field::albumsExpanded);
    }
    bool sidebarPeopleExpanded() const { return m_sidebarPeopleExpanded; }
    void setSidebarPeopleExpanded(bool v)
    {
        persist(StoredViewSettings::sidebarPeopleExpandedKey, m_sidebarPeopleExpanded, v,
                Field::sidebarPeopleExpanded);
    }
    double gridWidth() const { return m_gridWidth; }
    // Compared exactly and not rounded: going from 600 to 600.5 is a change and is announced,
    // while setting 600 again is not.
    void setGridWidth(double v) { assign(m_gridWidth, v, Field::gridWidth); }
    qint64 gridFocusToken() const { return m_gridFocusToken; }
    // A number rather than a flag, so that the same request can be made repeatedly. Setting the
    // current value again announces nothing; a caller has to pass a different one, for example 1
    // after 0.
    void setGridFocusToken(qint64 v) { assign(m_gridFocusToken, v, Field::gridFocusToken); }
    const std::optional<Person> &editPerson() const { return m_editPerson; }
    // Holds a Person value rather than an id, so nothing here refreshes it when the store's data
    // changes.
    void setEditPerson(const std::optional<Person> &v) { assign(m_editPerson, v, Field::editPerson); }
    const std::optional<Person> &deletePerson() const { return m_deletePerson; }
    void setDeletePerson(const std::optional<Person> &v) { assign(m_deletePerson, v, Field::deletePerson); }
    const QString &name() const { return m_name; }
    // A null string and an empty one compare equal in Qt, so replacing one by the other is not
    // announced.
    void setName(const QString &v) { assign(m_name, v, Field::name); }
    double size() const { return m_size; }
    // Takes any number as it is; limits are up to the caller. The value is not stored, so each new
    // view starts again at defaultCardSize.
    void setSize(double v) { assign(m_size, v, Field::size); }
    const std::optional<QString> &selectedPhotoID() const { return m_selectedPhotoID; }
    void setSelectedPhotoID(const std::optional<QString> &v)
    {
        assign(m_selectedPhotoID, v, Field::selectedPhotoID);
    }
    bool showInspector() const { return m_showInspector; }
    void setShowInspector(bool v)
    {
        persist(StoredViewSettings::showInspectorKey, m_showInspector, v, Field::showInspector);
    }
    const std::optional<PhotoSelection> &inlinePreview() const { return m_inlinePreview; }
    // Separate from `preview`: setting or clearing one leaves the other alone.
    void setInlinePreview(const std::optional<PhotoSelection> &v)
    {
        assign(m_inlinePreview, v, Field::inlinePreview);
    }
    bool drawingInlineFace() const { return m_drawingInlineFace; }
    void setDrawingInlineFace(bool v) { assign(m_drawingInlineFace, v, Field::drawingInlineFace); }
    const std::optional<PhotoSelection> &preview() const { return m_preview; }
    void setPreview(const std::optional<PhotoSelection> &v) { assign(m_preview, v, Field::preview); }
    // The backup folder chosen for a restore, as a file-system path.
    const std::optional<QString> &restorePath() const { return m_restorePath; }
    void setRestorePath(const std::optional<QString> &v) { assign(m_restorePath, v, Field::restorePath); }
    bool showMergePeople() const { return m_showMergePeople; }
    void setShowMergePeople(bool v) { assign(m_showMergePeople, v, Field::showMergePeople); }
    const std::optional<Photo> &renamePhoto() const { return m_renamePhoto; }
    void setRenamePhoto(const std::optional<Photo> &v) { assign(m_renamePhoto, v, Field::renamePhoto); }
    bool showMissingFiles() const { return m_showMissingFiles; }
    void setShowMissingFiles(bool v) { assign(m_showMissingFiles, v, Field::showMissingFiles); }
    bool showArchivedRoots() const { return m_showArchivedRoots; }
    void setShowArchivedRoots(bool v) { assign(m_showArchivedRoots, v, Field::showArchivedRoots); }
    const std::optional<Root> &archiveRoot() const { return m_archiveRoot; }
    void setArchiveRoot(const std::optional<Root> &v) { assign(m_archiveRoot, v, Field::archiveRoot); }
    const std::optional<CatalogPurgeRequest> &purgeRequest() const { return m_purgeRequest; }
    // CatalogPurgeRequest declares no equality either, so each call is announced, also one that
    // clears an empty request.
    void setPurgeRequest(const std::optional<CatalogPurgeRequest> &v)
    {
        assign(m_purgeRequest, v, Field::purgeRequest);
    }
    const std::optional<FolderGroupDraft> &groupDraft() const { return m_groupDraft; }
    void setGroupDraft(const std::optional<FolderGroupDraft> &v)
    {
        assign(m_groupDraft, v, Field::groupDraft);
    }
    const QString &collapsedFolderGroups() const { return m_collapsedFolderGroups; }
    // The groups are kept as a single text, the form in which the settings hold them. This class
    // does not parse it and only compares the whole string.
    void setCollapsedFolderGroups(const QString &v)
    {
        persist(StoredViewSettings::collapsedFolderGroupsKey, m_collapsedFolderGroups, v,
                Field::collapsedFolderGroups);
    }
    qint64 pendingScrollRequest() const { return m_pendingScrollRequest; }
    // Works like the focus token: a repeat of the current number is dropped, so a new request
    // needs a new number.
    void setPendingScrollRequest(qint64 v) { assign(m_pendingScrollRequest, v, Field::pendingScrollRequest); }
    // Raised when the opened person is opened afresh although the id stays (a merge's survivor): the
    // faces view starts again from the top, as for any newly opened person.
    qint64 personOpenRequest() const { return m_personOpenRequest; }
    // Needs a different number each time, because the person's id staying the same would announce
    // nothing by itself.
    void setPersonOpenRequest(qint64 v) { assign(m_personOpenRequest, v, Field::personOpenRequest); }
    const std::optional<QString> &autoPendingPerson() const { return m_autoPendingPerson; }
    void setAutoPendingPerson(const std::optional<QString> &v)
    {
        assign(m_autoPendingPerson, v, Field::autoPendingPerson);
    }
    bool photosByDate() const { return m_photosByDate; }
    // The photo list and the person's faces have separate order settings, so changing this one
    // does not affect `personByDate`.
    void setPhotosByDate(bool v)
    {
        persist(StoredViewSettings::photosByDateKey, m_photosByDate, v, Field::photosByDate);
    }
    bool photosAscending() const { return m_photosAscending; }
    void setPhotosAscending(bool v)
    {
        persist(StoredViewSettings::photosAscendingKey, m_photosAscending, v, Field::photosAscending);
    }
    bool personByDate() const { return m_personByDate; }
    void setPersonByDate(bool v)
    {
        persist(StoredViewSettings::personByDateKey, m_personByDate, v, Field::personByDate);
    }
    bool personAscending() const { return m_personAscending; }
    void setPersonAscending(bool v)
    {
        persist(StoredViewSettings::personAscendingKey, m_personAscending, v, Field::personAscending);
    }
    ColorScheme scheme() const { return m_scheme; }
    void setScheme(ColorScheme v) { assign(m_scheme, v, Field::scheme); }

Q_SIGNALS:
    // A field took a new value.
    void changed(ContentView::Field field);
    // A mutation (one assignment, or one `Change` scope) ended with at least one field changed.
    void mutated();

private:
    // With the tab at "photos", setting "people" stores it, emits `changed(tab)` and, outside a
    // batch, `mutated()`; setting "photos" returns early. The value is stored before the signal,
    // so a listener that calls the getter sees the new one. The check is `if constexpr` because a
    // plain `if` would not compile for a type without equality.
    template <typename T> void assign(T &field, const T &value, Field which)
    {
        // Records without equality (drafts, people) always count as changed; watchers compare what
        // they watch themselves.
        if constexpr (std::equality_comparable<T>) {
            if (field == value)
                return;
        }
        field = value;
        announce(which);
    }
    // Field and value must have the same type, and that type needs equality; the callers use bool
    // and QString.
    template <typename T> void persist(const QString &key, T &field, const T &value, Field which)
    {
        // Comes before the comparison, so the settings receive the value even when the field
        // already holds it, and before the announcement, so listeners that read the settings find
        // it there.
        m_stored.write(key, value);
        if (field == value)
            return;
        field = value;
        announce(which);
    }
    void announce(Field which);

    // Declaration order of the window's state.
    Store &m_store;
    std::optional<QString> m_selectedPeopleAlbum;
    std::optional<PeopleAlbumDraft> m_peopleAlbumDraft;
    std::optional<PeopleAlbum> m_deletePeopleAlbum;
    std::optional<QString> m_selectedAlbum;
    std::optional<AlbumDraft> m_albumDraft;
    std::optional<Album> m_deleteAlbum;
    QSet<QString> m_checkedPhotos;
    std::optional<QString> m_selectionAnchor;
    std::optional<ViewPoint> m_dragStart;
    std::optional<ViewPoint> m_dragEnd;
    QSet<QString> m_dragBase;
    bool m_dragExtend = false;
    bool m_dragToggle = false;
    QSet<QString> m_jointPeople;
    bool m_showJointPeople = false;
    std::optional<QString> m_selectedYear;
    bool m_showYears = false;
    bool m_showStorage = false;
    bool m_showDuplicates = false;
    std::optional<BatchMetadataDraft> m_batchMetadataDraft;
    std::optional<DeletePhotosDraft> m_deletePhotosDraft;
    bool m_showPlaces = false;
    std::optional<PlacePhotoFilter> m_placeFilter;
    std::optional<PendingPhotoAction> m_pendingPhotoAction;
    QString m_tab = photosTab;
    std::optional<QString> m_selectedRoot;
    std::optional<QString> m_selectedPerson;
    std::optional<PeopleListReturnPosition> m_unnamedReturnPosition;
    QString m_peopleMode = allMode;
    QSet<QString> m_excludedFaceIDs;
    QString m_search;
    // The initial values of the stored fields, here and below, last only until the constructor
    // body replaces them with the settings.
    bool m_foldersExpanded = true;
    bool m_albumsExpanded = true;
    bool m_sidebarPeopleExpanded = true;
    double m_gridWidth = 600;
    qint64 m_gridFocusToken = 0;
    std::optional<Person> m_editPerson;
    std::optional<Person> m_deletePerson;
    QString m_name;
    double m_size = defaultCardSize;
    // Has no enumerator in `Field`; what happens inside it goes through neither assign() nor the
    // batch.
    WindowShares m_shares;
    std::optional<QString> m_selectedPhotoID;
    bool m_showInspector = true;
    std::optional<PhotoSelection> m_inlinePreview;
    bool m_drawingInlineFace = false;
    std::optional<PhotoSelection> m_preview;
    std::optional<QString> m_restorePath;
    bool m_showMergePeople = false;
    std::optional<Photo> m_renamePhoto;
    bool m_showMissingFiles = false;
    bool m_showArchivedRoots = false;
    std::optional<Root> m_archiveRoot;
    std::optional<CatalogPurgeRequest> m_purgeRequest;
    std::optional<FolderGroupDraft> m_groupDraft;
    QString m_collapsedFolderGroups;
    qint64 m_pendingScrollRequest = 0;
    qint64 m_personOpenRequest = 0;
    std::optional<QString> m_autoPendingPerson;
    bool m_photosByDate = false;
    bool m_photosAscending = true;
    bool m_personByDate = true;
    bool m_personAscending = true;
    ColorScheme m_scheme = ColorScheme::light;

    // Initialised before the constructor body runs, which reads the stored fields from it.
    StoredViewSettings m_stored;
    // Its callback captures this view and emits `mutated()`. As the last member it is the first to
    // be destroyed, while the state above still exists.
    ChangeBatch m_batch;
};
