/*
 * Carries out the actions of the main window's fixed controls and what its sheets report back.
 * Most methods set fields of the view; work on the catalog goes to the store, and opening or
 * selecting people and photos goes through the two section objects. Methods that alter several
 * view fields together hold a ContentView::Change for the whole sequence. The object keeps
 * references to its collaborators, which must outlive it, and owns only its copy of the services.
 */
#include "window/WindowCommands.h"

#include "model/CanonicalText.h"
#include "store/BackendProtocol.h"
#include "store/Store.h"
#include "window/AlbumDraft.h"
#include "window/ContentView.h"
#include "window/HelpPage.h"
#include "window/MenuActionDispatcher.h"
#include "window/PeopleSection.h"
#include "window/PhotosSection.h"
#include "window/RevealFiles.h"

#include <QFileInfo>

WindowCommands::WindowCommands(ContentView &view, Store &store, PhotosSection &photos, PeopleSection &people,
                               MenuActionDispatcher &dispatcher, WindowServices services)
    : m_view(view), m_store(store), m_photos(photos), m_people(people), m_dispatcher(dispatcher),
      m_services(std::move(services))
{
}

void WindowCommands::addFolders()
{
    if (addFoldersEnabled())
        m_store.add();
}

void WindowCommands::showPhotosSection()
{
    ContentView::Change change(m_view);
    m_photos.closeInlinePreview();
    m_view.setTab(ContentView::photosTab);
}

void WindowCommands::showPeopleSection()
{
    m_people.showPeopleList();
}

// What Return does depends on the tab. On the photos tab it closes the inline preview, asks for
// grid focus and makes sure a photo is selected if there is one to select; on the people tab it
// opens a person when the text singles one out; on any other tab it does nothing.
void WindowCommands::submitSearch()
{
    if (m_view.tab() == ContentView::photosTab) {
        ContentView::Change change(m_view);
        m_photos.closeInlinePreview();
        // A counter rather than a flag: each Return yields a new value, so a repeated request
        // still differs from the last one.
        m_view.setGridFocusToken(m_view.gridFocusToken() + 1);
        // An existing selection is kept; otherwise the first shown photo is selected, and an empty
        // grid leaves none.
        if (m_view.selectedPhotoID())
            return;
        const QList<Photo> shown = m_photos.shownPhotos();
        if (!shown.isEmpty())
            m_photos.selectPhoto(shown.first());
        return;
    }
    if (m_view.tab() != ContentView::peopleTab)
        return;
    // The text is used as typed: a blank at either end is part of what must match.
    const QString text = m_view.search();
    // An empty text is contained in every name, so without this check it would match every named
    // person.
    if (text.isEmpty())
        return;
    QList<const Person *> candidates;
    for (const Person &person : m_store.index().activePeople)
        if (!person.name.isEmpty() && person.name.contains(text, Qt::CaseInsensitive))
            candidates.append(&person);
    // A full match wins over partial ones, ignoring case. With "Anna" and "Annabel" in the index,
    // "anna" opens Anna although both contain it; "ann" matches both in part and opens nobody;
    // "annab" leaves one candidate and opens Annabel. Of several people with the same full name,
    // the first in the index is opened.
    for (const Person *person : std::as_const(candidates)) {
        if (person->name.compare(text, Qt::CaseInsensitive) == 0) {
            m_people.goToPerson(person->id, false);
            return;
        }
    }
    if (candidates.size() == 1)
        m_people.goToPerson(candidates.first()->id, false);
}

void WindowCommands::clearSearch()
{
    m_view.setSearch(QString());
}

void WindowCommands::toggleInspector()
{
    m_view.setShowInspector(!m_view.showInspector());
}

bool WindowCommands::addFoldersEnabled() const
{
    return !m_store.busy();
}

// The entries capture this object, so they must not be triggered after it is gone. Their actions
// read the services and the store when chosen, not when the list is built.
QList<GearMenuEntry> WindowCommands::gearEntries()
{
    return {
        GearMenuEntry::command(QStringLiteral("Настройки…"),
                               [this] {
                                   if (m_services.openSettings)
                                       m_services.openSettings();
                               }),
        GearMenuEntry::command(QStringLiteral("Хранение и резервные копии…"),
                               [this] { m_view.setShowStorage(true); }),
        GearMenuEntry::separator(),
        GearMenuEntry::command(QStringLiteral("Синхронизировать с файловым менеджером"),
                               [this] { m_store.run({Command::syncFiles}); }),
        GearMenuEntry::command(QStringLiteral("Связи с файлами…"),
                               [this] { m_view.setShowMissingFiles(true); }),
        GearMenuEntry::command(QStringLiteral("Убранные папки…"),
                               [this] { m_view.setShowArchivedRoots(true); }),
        GearMenuEntry::command(QStringLiteral("Создать резервную копию базы…"), [this] { m_store.backup(); }),
        GearMenuEntry::command(QStringLiteral("Восстановить из резервной копии базы…"),
                               [this] { m_dispatcher.chooseRestoreFolder(); }),
        GearMenuEntry::command(QStringLiteral("Открыть папку каталога"), [this] { openCatalogFolder(); }),
        GearMenuEntry::command(QStringLiteral("Справка"), [this] { openHelp(); }),
    };
}

void WindowCommands::openCatalogFolder()
{
    // The path comes from the backend: only an existing folder is handed to the desktop, never a
    // file it would open or run.
    const QString path = m_store.data().catalog;
    // An empty path, a path that is not an existing folder and a missing opener all end here
    // without an error; only a refusal by the opener is reported below.
    if (path.isEmpty() || !QFileInfo(path).isDir() || !m_services.openUrl)
        return;
    if (!m_services.openUrl(QUrl::fromLocalFile(path)))
        m_store.setError(RevealFiles::catalogFolderRefusal(path));
}

void WindowCommands::openHelp()
{
    // Only the refused outcome sets an error; any other outcome leaves the store's error as it
    // was.
    if (HelpPage::open(m_services.helpPagePath, m_services.openUrl) == HelpPage::Outcome::refused)
        m_store.setError(HelpPage::refusal(m_services.helpPagePath));
}

void WindowCommands::showMergePeople()
{
    m_view.setShowMergePeople(true);
}

void WindowCommands::confirmOpenedGroup()
{
    // With no person open there is nothing to confirm, and the call does nothing.
    if (const auto person = m_people.person())
        m_people.confirmGroup(person->id);
}

void WindowCommands::showJointPeople()
{
    m_view.setShowJointPeople(true);
}

void WindowCommands::toggleYears()
{
    ContentView::Change change(m_view);
    m_view.setShowYears(!m_view.showYears());
    // Turning the years on forces sorting by date, oldest first. Turning them off leaves that
    // order in place; the earlier sorting is not brought back.
    if (m_view.showYears()) {
        m_view.setPhotosByDate(true);
        m_view.setPhotosAscending(true);
    }
}

void WindowCommands::showPlaces()
{
    m_view.setShowPlaces(true);
}

void WindowCommands::showDuplicates()
{
    m_view.setShowDuplicates(true);
}

void WindowCommands::resetPlace()
{
    m_view.setPlaceFilter(std::nullopt);
}

void WindowCommands::resetJointPeople()
{
    m_view.setJointPeople({});
}

void WindowCommands::resetYear()
{
    m_view.setSelectedYear(std::nullopt);
}

void WindowCommands::selectAll()
{
    m_photos.selectAllPhotos();
}

void WindowCommands::clearSelection()
{
    m_photos.clearPhotoSelection();
}

void WindowCommands::addCheckedToAlbum()
{
    m_view.setAlbumDraft(AlbumDraft::ofChecked(m_view.checkedPhotos()));
}

void WindowCommands::removeCheckedFromAlbum()
{
    const auto album = m_view.selectedAlbum();
    // Without a selected album there is nothing to remove from, and the ticks stay as they are.
    if (!album)
        return;
    const QSet<QString> &checked = m_view.checkedPhotos();
    ContentView::Change change(m_view);
    // The ticked IDs are copied into the list before the ticks are cleared below; in the opposite
    // order the command could be sent with no photos.
    m_store.runIDs(Command::removeAlbumPhotos, QStringList(checked.cbegin(), checked.cend()), {*album});
    m_view.setCheckedPhotos({});
}

void WindowCommands::jumpToPendingFaces()
{
    // Raised rather than set, so that every click gives a value different from the one before.
    m_view.setPendingScrollRequest(m_view.pendingScrollRequest() + 1);
}

void WindowCommands::showSuggestions()
{
    ContentView::Change change(m_view);
    m_view.setTab(ContentView::peopleTab);
    m_view.setPeopleMode(ContentView::suggestionsMode);
    m_view.setSelectedPerson(std::nullopt);
}

void WindowCommands::checkChanges()
{
    // Runs the same command as the gear menu's synchronise entry, but checks here that the store
    // is neither busy nor already syncing; otherwise the click is dropped, not queued.
    if (!m_store.busy() && !m_store.syncing())
        m_store.run({Command::syncFiles});
}

void WindowCommands::showMissingFiles()
{
    m_view.setShowMissingFiles(true);
}

void WindowCommands::choosePlace(const PlacePhotoFilter &filter)
{
    // One Change spans the new filter and all the resets, since together they form a single switch
    // of what is shown.
    ContentView::Change change(m_view);
    m_view.setPlaceFilter(filter);
    m_view.setTab(ContentView::photosTab);
    m_view.setSelectedRoot(std::nullopt);
    m_view.setSelectedAlbum(std::nullopt);
    m_view.setSelectedYear(std::nullopt);
    m_view.setSelectedPerson(std::nullopt);
    m_view.setJointPeople({});
    m_view.setCheckedPhotos({});
    m_view.setSearch(QString());
    m_view.setSelectedPhotoID(std::nullopt);
}

void WindowCommands::mergeSaved(const QString &personID)
{
    // The catalog may still be the one from before the merge; then the name stays empty until the
    // name reaction sees the merged person.
    QString name;
    // IDs are compared through CanonicalText, not with ==, and the search stops at the first
    // match.
    for (const Person &person : m_store.data().people) {
        if (CanonicalText::equal(person.id, personID)) {
            name = person.name;
            break;
        }
    }
    ContentView::Change change(m_view);
    m_view.setTab(ContentView::peopleTab);
    m_view.setPeopleMode(ContentView::allMode);
    m_view.setSelectedPerson(personID);
    // The merged person may already be the selected one, and then setting the same ID changes
    // nothing; the raised counter still marks a new request to open it.
    m_view.setPersonOpenRequest(m_view.personOpenRequest() + 1);
    m_view.setSearch(QString());
    m_view.setExcludedFaceIDs({});
    m_view.setName(name);
}

void WindowCommands::closeInspector()
{
    m_view.setShowInspector(false);
}

void WindowCommands::openPersonFromInspector(const QString &personID)
{
    m_people.goToPerson(personID, false);
}
