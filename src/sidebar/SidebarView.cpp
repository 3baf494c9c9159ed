/*
 * Builds the sidebar's column and keeps its rows, buttons and heights in step with the store and
 * the window's view state. New store data passes through m_work to setCatalogRows, and field
 * changes set a dirty mark; both lead to refresh, which refills the lists and then shares out the
 * height. In the other direction a list reports an index, and activate or fillMenu picks the call
 * on the navigation object by which list sent it. Photo and people albums share one list split at
 * m_photoAlbumCount, so that number and the rows must be set together.
 */
#include "sidebar/SidebarView.h"

#include "kit/ContextMenuBuilder.h"
#include "kit/HairlineDivider.h"
#include "sidebar/SidebarList.h"
#include "sidebar/SidebarNavigation.h"
#include "sidebar/SidebarSection.h"
#include "sidebar/SidebarSectionShares.h"
#include "store/Store.h"
#include "window/MainWindowController.h"

#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// What an expanded section shows whatever its rows (header, buttons, margins), and its rows.
SidebarSectionShares::Section sharedPart(SidebarSection &section, const SidebarList &list)
{
    // The final 2 in the chrome is the panel layout's margin of 1 above and below. The content's
    // hint less the list's leaves the button, spacing and margins around the rows: chrome 40,
    // content 330 and list 300 give a fixed part of 70. The list must therefore be inside this
    // section's content.
    QWidget *content = section.scrollArea()->widget();
    const int chrome = section.header()->sizeHint().height() + section.layout()->spacing() +
                       section.layout()->contentsMargins().bottom() + 2 * section.scrollArea()->frameWidth() +
                       2;
    const int rows = list.sizeHint().height();
    return {.fixed = chrome + content->sizeHint().height() - rows,
            .rowsHeight = rows,
            .rowCount = int(list.rows().size())};
}

// The window fields the rows show; any other change leaves them as they are.
bool shownByRows(ContentView::Field field)
{
    using F = ContentView::Field;
    // The three expanded flags change no row's text, but they belong here because refresh also
    // redraws the sections and divides the height anew. A field that starts to affect a row has to
    // be added, or the row stays stale until something else refreshes.
    switch (field) {
    case F::tab:
    case F::selectedRoot:
    case F::selectedAlbum:
    case F::selectedPeopleAlbum:
    case F::selectedPerson:
    case F::peopleMode:
    case F::collapsedFolderGroups:
    case F::foldersExpanded:
    case F::albumsExpanded:
    case F::sidebarPeopleExpanded:
        return true;
    default:
        return false;
    }
}

} // namespace

// The catalog rows are computed directly in the initialiser, so the first refresh already has
// them; later ones come through m_work.
SidebarView::SidebarView(MainWindowController &window, SidebarNavigation &navigation, QWidget *parent)
    : QWidget(parent), m_window(window), m_sidebar(navigation),
      m_catalogRows(SidebarCatalogRows::of(window.store().data(), window.store().index())),
      m_work(window.store())
{
    setObjectName(QStringLiteral("sidebarView"));
    ContentView &view = window.view();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(5);

    m_navigation = new SidebarList(this);
    m_navigation->setObjectName(QStringLiteral("sidebarNavigation"));
    column->addWidget(m_navigation);
    column->addWidget(hairlineDivider(this));

    // The section's flag lives in the view state, captured by reference, so that object has to
    // outlive this widget.
    m_folderSection = new SidebarSection(
        QStringLiteral("Папки и диски"), [&view] { return view.foldersExpanded(); },
        [&view](bool expanded) { view.setFoldersExpanded(expanded); }, this);
    m_createGroup = new QPushButton(QStringLiteral("Создать группу папок…"), m_folderSection);
    m_createGroup->setObjectName(QStringLiteral("createFolderGroup"));
    m_createGroup->setFlat(true);
    // The sidebar's buttons take the keyboard by Tab only: a click leaves it where it was, so it does
    // not fall onto the next list when the button is disabled while the editor it opened saves.
    m_createGroup->setFocusPolicy(Qt::TabFocus);
    m_createGroup->setCursor(Qt::PointingHandCursor);
    m_createGroup->setForegroundRole(QPalette::Link);
    connect(m_createGroup, &QPushButton::clicked, this, [this] { m_sidebar.folders().createGroup(); });
    m_folderSection->rows()->addWidget(m_createGroup, 0, Qt::AlignLeft);
    m_folders = new SidebarList(m_folderSection);
    m_folders->setObjectName(QStringLiteral("sidebarFolders"));
    m_folderSection->rows()->addWidget(m_folders);
    // All three sections have the same stretch, which alone would not account for their row
    // counts; the maximum heights set in shareHeight do that.
    column->addWidget(m_folderSection, 1);
    column->addWidget(hairlineDivider(this));

    m_albumSection = new SidebarSection(
        QStringLiteral("Альбомы"), [&view] { return view.albumsExpanded(); },
        [&view](bool expanded) { view.setAlbumsExpanded(expanded); }, this);
    m_createAlbum = new QPushButton(QStringLiteral("Создать альбом…"), m_albumSection);
    m_createAlbum->setObjectName(QStringLiteral("createAlbum"));
    m_createAlbum->setFocusPolicy(Qt::TabFocus);
    m_createAlbumMenu = new QMenu(m_createAlbum);
    // The entries are made anew at each opening, so they match the present state; without the
    // clear they would pile up.
    connect(m_createAlbumMenu, &QMenu::aboutToShow, this, [this] {
        m_createAlbumMenu->clear();
        ContextMenuBuilder::fill(*m_createAlbumMenu, m_sidebar.albums().createEntries());
    });
    m_createAlbum->setMenu(m_createAlbumMenu);
    m_albumSection->rows()->addWidget(m_createAlbum, 0, Qt::AlignLeft);
    m_albums = new SidebarList(m_albumSection);
    m_albums->setObjectName(QStringLiteral("sidebarAlbums"));
    m_albumSection->rows()->addWidget(m_albums);
    column->addWidget(m_albumSection, 1);
    column->addWidget(hairlineDivider(this));

    m_peopleSection = new SidebarSection(
        QStringLiteral("Люди"), [&view] { return view.sidebarPeopleExpanded(); },
        [&view](bool expanded) { view.setSidebarPeopleExpanded(expanded); }, this);
    m_people = new SidebarList(m_peopleSection);
    m_people->setObjectName(QStringLiteral("sidebarPeople"));
    m_peopleSection->rows()->addWidget(m_people);
    column->addWidget(m_peopleSection, 1);
    // Takes the height left over when sections are collapsed or capped, so the column stays packed
    // at the top.
    column->addStretch(0);

    // The rows fill the section's width; the kit's column would give them only their hinted width.
    for (SidebarSection *section : {m_folderSection, m_albumSection, m_peopleSection})
        section->rows()->setAlignment(Qt::AlignTop);
    for (SidebarList *list : {m_navigation, m_folders, m_albums, m_people}) {
        // The handlers carry the list's pointer, as an index alone does not say which of the four
        // lists it belongs to.
        connect(list, &SidebarList::activated, this, [this, list](int index) { activate(list, index); });
        connect(list, &SidebarList::menuRequested, this,
                [this, list](int index, const QPoint &at) { showMenu(list, index, at); });
    }
    // Until the new rows are delivered, a refresh for another reason goes on using the previous
    // m_catalogRows.
    connect(&window.store(), &Store::dataChanged, this, [this] {
        m_work.run(&SidebarCatalogRows::of,
                   [this](SidebarCatalogRows rows) { setCatalogRows(std::move(rows)); });
    });
    connect(&window.store(), &Store::busyChanged, this, &SidebarView::refresh);
    // Only marks here; the work waits for mutated. A mutation that changes both the tab and the
    // selected folder thus costs one refresh, and one that touches no field listed in shownByRows
    // costs none.
    connect(&view, &ContentView::changed, this, [this](ContentView::Field field) {
        if (shownByRows(field))
            m_dirty = true;
    });
    connect(&view, &ContentView::mutated, this, [this] {
        if (m_dirty)
            refresh();
    });
    // Has to stay last, since refresh uses the sections, lists and buttons created above.
    refresh();
}

void SidebarView::refresh()
{
    // Cleared before the work, so a field changed while refreshing sets the mark again and is not
    // lost.
    m_dirty = false;
    m_navigation->setRows(m_sidebar.navigationRows(m_catalogRows.navigation));
    m_createGroup->setEnabled(m_sidebar.folders().createGroupEnabled());
    m_createGroup->setToolTip(m_sidebar.folders().createGroupHelp());
    m_folders->setRows(m_sidebar.folders().rows(m_catalogRows.folders));
    m_createAlbum->setEnabled(m_sidebar.albums().createEnabled());
    QList<SidebarRow> albums = m_sidebar.albums().albumRows(m_catalogRows.albums);
    // Taken before the people albums are appended, because it is the boundary between the two.
    // With 3 photo albums and 2 people albums, indexes 0 to 2 are photo albums, 3 and 4 people
    // albums.
    m_photoAlbumCount = albums.size();
    albums.append(m_sidebar.albums().peopleAlbumRows(m_catalogRows.peopleAlbums));
    m_albums->setRows(std::move(albums));
    m_people->setRows(m_sidebar.personRows(m_catalogRows.people));
    // Comes after all setRows calls, because the shares are worked out from the lists' new row
    // counts and size hints.
    shareHeight();
}

void SidebarView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The shares are fixed maximum heights, so they have to be worked out again for each new
    // height.
    shareHeight();
}

void SidebarView::shareHeight()
{
    const ContentView &view = m_window.view();
    const std::pair<SidebarSection *, SidebarList *> sections[] = {
        {m_folderSection, m_folders}, {m_albumSection, m_albums}, {m_peopleSection, m_people}};
    const bool expanded[] = {view.foldersExpanded(), view.albumsExpanded(), view.sidebarPeopleExpanded()};
    for (const auto &[section, list] : sections) {
        // A flag changed by the header's own click reaches here before the section shows it.
        section->refresh();
        // Lifts the cap of the last pass. A section collapsed since then gets no new one below,
        // and an old cap would also limit the size hint measured in the loop.
        section->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    // The height the expanded sections share: the column's, less what else it holds.
    auto *column = static_cast<QVBoxLayout *>(layout());
    int taken = column->contentsMargins().top() + column->contentsMargins().bottom();
    int shown = 0;
    for (int i = 0; i < column->count(); ++i) {
        QLayoutItem *item = column->itemAt(i);
        // Hidden widgets and the closing stretch count as empty; they take no height and no
        // spacing.
        if (item->isEmpty())
            continue;
        ++shown;
        // An expanded section is what the height is shared among, so it is not counted as taken. A
        // collapsed one is counted, with its header's height.
        bool shared = false;
        for (int section = 0; section < 3; ++section)
            shared = shared || (expanded[section] && item->widget() == sections[section].first);
        if (!shared)
            taken += item->sizeHint().height();
    }
    // Gaps lie only between shown items: the navigation, three dividers and three sections make 7
    // items and 6 gaps, 30 pixels at a spacing of 5. The max keeps an empty column from giving a
    // negative gap.
    taken += column->spacing() * std::max(0, shown - 1);
    QList<SidebarSectionShares::Section> parts;
    for (int i = 0; i < 3; ++i)
        if (expanded[i])
            parts.append(sharedPart(*sections[i].first, *sections[i].second));
    // In a very low window the difference can be negative; heights then gives each section 0.
    const QList<int> heights = SidebarSectionShares::heights(parts, height() - taken);
    // The result has entries for expanded sections only, so it needs its own counter. With the
    // albums collapsed, heights[0] goes to the folders and heights[1] to the people.
    for (int i = 0, part = 0; i < 3; ++i)
        if (expanded[i])
            sections[i].first->setMaximumHeight(heights[part++]);
}

void SidebarView::setCatalogRows(SidebarCatalogRows rows)
{
    // The rows are stored before the refresh, which reads them from the member.
    m_catalogRows = std::move(rows);
    refresh();
}

void SidebarView::activate(SidebarList *list, int index)
{
    const SidebarRow &row = list->rows().at(index);
    // Group headers and folders differ by the row's kind, so the group test must precede the plain
    // folder branch. Both sorts of album are item rows and can be told apart only by position.
    if (list == m_navigation)
        m_sidebar.navigate(SidebarNavigation::Destination(row.id.toInt()));
    else if (list == m_folders && row.kind == SidebarRow::Kind::group)
        m_sidebar.folders().toggleFolderGroup(row.id);
    else if (list == m_folders)
        m_sidebar.folders().selectFolder(row.id);
    else if (list == m_albums && index < m_photoAlbumCount)
        m_sidebar.albums().selectAlbum(row.id);
    else if (list == m_albums)
        m_sidebar.albums().selectPeopleAlbum(row.id);
    else if (list == m_people)
        m_sidebar.openPerson(row.id);
}

void SidebarView::fillMenu(QMenu &menu, SidebarList *list, int index) const
{
    const SidebarRow &row = list->rows().at(index);
    // Stays empty for the navigation list, which has no branch below, and so no menu opens there.
    QList<ContextMenuEntry> entries;
    if (list == m_folders)
        entries = row.kind == SidebarRow::Kind::group ? m_sidebar.groupActions(row.id)
                                                      : m_sidebar.folderActions(row.id);
    else if (list == m_albums)
        entries =
            index < m_photoAlbumCount ? m_sidebar.albumActions(row.id) : m_sidebar.peopleAlbumActions(row.id);
    else if (list == m_people)
        entries = m_sidebar.personMenu(row.id);
    ContextMenuBuilder::fill(menu, entries);
}

void SidebarView::showMenu(SidebarList *list, int index, const QPoint &globalPosition)
{
    QMenu menu(this);
    fillMenu(menu, list, index);
    // An item the catalog no longer holds yields no entries, and an empty popup is not shown.
    // Otherwise exec waits until the menu closes, which is why a local menu is enough.
    if (!menu.isEmpty())
        menu.exec(globalPosition);
}
