/*
 * Joins the sidebar to the window: it turns the catalog and the view's state into rows, and a
 * chosen destination or person back into changes of the view. The counts and the people's rows
 * come from SidebarCatalogRows, and what is added here is which row is active. Menus are requested
 * by id, and the item is looked up in the store at that moment, so an id that no longer exists
 * gives an empty menu. No selection is stored here; it is read from the view each time.
 */
#include "sidebar/SidebarNavigation.h"

#include "model/CanonicalText.h"
#include "store/Store.h"
#include "window/MainWindowController.h"

namespace {

// Compares ids canonically, not with ==. It returns a copy because some callers pass a temporary
// list from value_or(), into which a pointer would dangle.
template <typename Item> std::optional<Item> findByID(const QList<Item> &items, const QString &id)
{
    for (const Item &item : items)
        if (CanonicalText::equal(item.id, id))
            return item;
    return std::nullopt;
}

SidebarRow navigationRow(SidebarNavigation::Destination destination, const QString &title,
                         SidebarSymbol symbol, bool active, qint64 count)
{
    SidebarRow row;
    // The id is the destination's number as text, so changing the order of the enum changes the
    // ids of these rows.
    row.id = QString::number(int(destination));
    row.title = title;
    row.symbol = symbol;
    row.active = active;
    row.count = count;
    return row;
}

} // namespace

// Keeps a reference to the window, which therefore has to outlive this object. Its view, store,
// photos and services are asked for right here, so they must be available by then.
SidebarNavigation::SidebarNavigation(MainWindowController &window)
    : m_window(window), m_folders(window.view(), window.store(), window.photos(), window.services()),
      m_albums(window.view(), window.store(), window.photos())
{
}

// Counts from the store on the spot; the overload below takes counts worked out beforehand.
QList<SidebarRow> SidebarNavigation::navigationRows() const
{
    const Store &store = m_window.store();
    return navigationRows(SidebarCatalogRows::navigationCounts(store.data(), store.index()));
}

QList<SidebarRow> SidebarNavigation::navigationRows(const SidebarCatalogRows::NavigationCounts &counts) const
{
    const ContentView &view = m_window.view();
    const bool photos = view.tab() == ContentView::photosTab;
    const bool people = view.tab() == ContentView::peopleTab;
    const QString &mode = view.peopleMode();
    // With a person selected neither the people row nor the unnamed row is active, which leaves
    // the highlight to that person's row. The suggestions and ignored rows go by the mode alone.
    const bool noPerson = !view.selectedPerson();
    using D = Destination;
    return {
        navigationRow(D::allPhotos, QStringLiteral("Все фотографии"), SidebarSymbol::photo,
                      photos && !view.selectedRoot() && !view.selectedAlbum(), counts.photos),
        navigationRow(D::people, QStringLiteral("Люди"), SidebarSymbol::person,
                      people && noPerson && mode == ContentView::allMode, counts.namedPeople),
        navigationRow(D::unnamedPeople, QStringLiteral("Люди без имени"), SidebarSymbol::people,
                      people && mode == ContentView::unnamedMode && noPerson, counts.unnamedPeople),
        navigationRow(D::suggestions, QStringLiteral("Подтвердить имена"), SidebarSymbol::question,
                      people && mode == ContentView::suggestionsMode, counts.suggestedFaces),
        navigationRow(D::ignored, QStringLiteral("Не распознавать"), SidebarSymbol::noSign,
                      people && mode == ContentView::ignoredMode, counts.ignoredFaces),
    };
}

void SidebarNavigation::navigate(Destination destination) const
{
    ContentView &view = m_window.view();
    // Lives until the function returns, so it spans all the setters below.
    ContentView::Change change(view);
    switch (destination) {
    case Destination::allPhotos:
        m_window.photos().closeInlinePreview();
        // Each filter that could narrow the photos is cleared, not just the tab switched. The root
        // and the album also have to be empty for this row to show as active.
        view.setPlaceFilter(std::nullopt);
        view.setTab(ContentView::photosTab);
        view.setSelectedRoot(std::nullopt);
        view.setSelectedAlbum(std::nullopt);
        view.setJointPeople({});
        view.setSelectedYear(std::nullopt);
        view.setSearch(QString());
        break;
    case Destination::people:
        m_window.people().showPeopleList();
        break;
    case Destination::unnamedPeople:
        view.setTab(ContentView::peopleTab);
        view.setPeopleMode(ContentView::unnamedMode);
        // A person left selected would keep this row from being highlighted.
        view.setSelectedPerson(std::nullopt);
        view.setSelectedPeopleAlbum(std::nullopt);
        break;
    case Destination::suggestions:
    case Destination::ignored:
        view.setTab(ContentView::peopleTab);
        // These two destinations differ only in the mode. Unlike the unnamed people above, they
        // leave the selected people album as it is.
        view.setPeopleMode(destination == Destination::suggestions ? ContentView::suggestionsMode
                                                                   : ContentView::ignoredMode);
        view.setSelectedPerson(std::nullopt);
        break;
    }
}

QList<SidebarRow> SidebarNavigation::personRows() const
{
    return personRows(SidebarCatalogRows::personRows(m_window.store().index()));
}

// Takes rows already made from the catalog and adds only the highlight.
QList<SidebarRow> SidebarNavigation::personRows(QList<SidebarRow> catalogRows) const
{
    const ContentView &view = m_window.view();
    const bool people = view.tab() == ContentView::peopleTab;
    // On another tab the view may still remember a person, so no selection is passed and no row
    // lights up. Moving the list in avoids holding a second reference, which would force a copy
    // when a row is marked.
    return SidebarCatalogRows::highlighted(std::move(catalogRows),
                                           people ? view.selectedPerson() : std::nullopt);
}

void SidebarNavigation::openPerson(const QString &personID) const
{
    m_window.people().goToPerson(personID, true);
}

QList<ContextMenuEntry> SidebarNavigation::folderActions(const QString &rootID) const
{
    // The id comes from a row that may be older than the catalog; a folder removed since then
    // gives no entries.
    const auto root = findByID(m_window.store().data().roots, rootID);
    return root ? m_folders.folderActions(*root) : QList<ContextMenuEntry>();
}

QList<ContextMenuEntry> SidebarNavigation::groupActions(const QString &groupID) const
{
    // The groups are optional in the catalog, and value_or() makes a missing list an empty one in
    // which nothing is found.
    const auto group = findByID(m_window.store().data().folderGroups.value_or(QList<FolderGroup>()), groupID);
    return group ? m_folders.groupActions(*group) : QList<ContextMenuEntry>();
}

QList<ContextMenuEntry> SidebarNavigation::albumActions(const QString &albumID) const
{
    const auto album = findByID(m_window.store().data().albums.value_or(QList<Album>()), albumID);
    return album ? m_albums.albumActions(*album) : QList<ContextMenuEntry>();
}

QList<ContextMenuEntry> SidebarNavigation::peopleAlbumActions(const QString &albumID) const
{
    // People albums are a list of their own beside the albums, with their own set of actions, so
    // an id must come to the method of its kind.
    const auto album = findByID(m_window.store().data().peopleAlbums.value_or(QList<PeopleAlbum>()), albumID);
    return album ? m_albums.peopleAlbumActions(*album) : QList<ContextMenuEntry>();
}

QList<ContextMenuEntry> SidebarNavigation::personMenu(const QString &personID) const
{
    // Asks the index instead of walking a list; find() answers with a pointer, so the null check
    // does here what the empty optional does above.
    const Person *person = m_window.store().index().people.find(personID);
    return person ? m_window.personMenu().entries(*person) : QList<ContextMenuEntry>();
}
