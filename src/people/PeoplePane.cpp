/*
 * Chooses one page of the People section from the window's state and fills it. Signals from the
 * view and the store queue a single refresh(), which picks the page, reloads that page's source,
 * hands it to its grid and then decides whether to scroll. The values remembered from the last
 * visible refresh tell an opened page from a mere update, so an update leaves the scroll position
 * alone. While the pane is hidden just the page value is renewed, and showing it does the rest.
 */
#include "people/PeoplePane.h"

#include "people/CardGridView.h"
#include "people/CardText.h"
#include "people/PeopleAlphabetRail.h"
#include "people/PeopleSearchHint.h"
#include "store/Store.h"
#include "window/MainWindowController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>

PeoplePanePage peoplePanePage(MainWindowController &window)
{
    const ContentView &view = window.view();
    if (view.peopleMode() == ContentView::ignoredMode)
        return window.store().index().faceTables().ignoredFaces().isEmpty() ? PeoplePanePage::noIgnoredFaces
                                                                            : PeoplePanePage::ignoredFaces;
    // Search text overrides an open person: the person stays open in the section, but the list or
    // the empty-search text is shown until the text is cleared.
    if (window.people().person() && view.search().isEmpty())
        return PeoplePanePage::personFaces;
    // An empty list without search text still counts as the people list.
    if (!view.search().isEmpty() && window.people().shownPeople().isEmpty())
        return PeoplePanePage::noPeopleFound;
    return PeoplePanePage::peopleList;
}

namespace {

// A text in place of the cards: larger than theirs, secondary, centred in the section.
QLabel *centredText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setContentsMargins(30, 30, 30, 30);
    label->setFont(CardText::font(18));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

// The sources keep a reference to m_decisions, so it has to be declared before them in the class,
// as members are initialised in declaration order.
PeoplePane::PeoplePane(MainWindowController &window, QWidget *parent)
    : QWidget(parent), m_window(window), m_decisions(window), m_peopleSource(window, m_decisions),
      m_facesSource(window, m_decisions), m_ignoredSource(window, m_decisions)
{
    setObjectName(QStringLiteral("people"));
    m_stack = new QStackedLayout(this);

    m_listPage = new QWidget(this);
    auto *listRow = new QHBoxLayout(m_listPage);
    listRow->setContentsMargins(0, 0, 0, 0);
    listRow->setSpacing(0);
    m_rail = new PeopleAlphabetRail(m_listPage);
    listRow->addWidget(m_rail);
    m_peopleGrid = new CardGridView({.padding = 24, .column = 22, .row = 25}, m_listPage);
    m_peopleGrid->setObjectName(QStringLiteral("peopleGrid"));
    listRow->addWidget(m_peopleGrid, 1);
    m_stack->addWidget(m_listPage);
    // The rail sends a person's id, which is turned into an index of the current snapshot; an id
    // no longer in it scrolls nowhere.
    connect(m_rail, &PeopleAlphabetRail::selected, this, [this](const QString &id) {
        if (const auto index = m_peopleSource.indexOf(id))
            m_peopleGrid->scrollToItem(*index);
    });

    m_facesGrid = new CardGridView({.padding = 24, .column = 18, .row = 22}, this);
    m_facesGrid->setObjectName(QStringLiteral("personFaces"));
    m_stack->addWidget(m_facesGrid);

    m_ignoredGrid = new CardGridView({.padding = 24, .column = 18, .row = 22}, this);
    m_ignoredGrid->setObjectName(QStringLiteral("ignoredFaces"));
    m_stack->addWidget(m_ignoredGrid);

    m_emptyIgnored =
        centredText(QStringLiteral("Здесь появятся лица, для которых ты выбрал «Не распознавать»."), this);
    m_emptyIgnored->setObjectName(QStringLiteral("noIgnoredFaces"));
    m_stack->addWidget(m_emptyIgnored);
    // A few lines of text: kept to a column that reads, in the middle of a wide section.
    m_nobodyFoundPage = new QWidget(this);
    auto *nobodyRow = new QHBoxLayout(m_nobodyFoundPage);
    // Created empty; refresh() sets the text each time this page is chosen.
    m_nobodyFound = centredText(QString(), m_nobodyFoundPage);
    m_nobodyFound->setObjectName(QStringLiteral("noPeopleFound"));
    m_nobodyFound->setMaximumWidth(640);
    // The search text is the user's own: shown as typed, never read as markup.
    m_nobodyFound->setTextFormat(Qt::PlainText);
    // The stretches 1, 4, 1 give the text about two thirds of the width until its maximum of 640
    // is reached; the rest goes to the sides.
    nobodyRow->addStretch(1);
    nobodyRow->addWidget(m_nobodyFound, 4);
    nobodyRow->addStretch(1);
    m_stack->addWidget(m_nobodyFoundPage);

    // Several changes in one turn of the event loop (a decision's answer changes the catalog, the
    // pending keys and the busy flag) make one refresh.
    auto queue = [this] {
        if (m_refreshQueued)
            return;
        m_refreshQueued = true;
        // A zero timer fires once the event loop is reached again. With the pane as its context,
        // the call is dropped if the pane is destroyed first.
        QTimer::singleShot(0, this, [this] {
            // Cleared before refresh(), so a change signalled during the refresh queues another
            // one instead of being lost.
            m_refreshQueued = false;
            refresh();
        });
    };
    Store &store = window.store();
    connect(&window.view(), &ContentView::mutated, this, queue);
    connect(&store, &Store::dataChanged, this, queue);
    connect(&store, &Store::busyChanged, this, queue);
    connect(&store, &Store::pendingDecisionIDsChanged, this, queue);
    // The pane is not visible yet, so this call sets the page value and returns.
    refresh();
}

PeoplePane::~PeoplePane() = default;

void PeoplePane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Catches up on changes made while hidden, when refresh() stopped early. Qt already reports
    // the widget as visible inside its show event.
    refresh();
}

void PeoplePane::refresh()
{
    m_page = peoplePanePage(m_window);
    // Returning before the remembered values are written keeps them at what was last on screen, so
    // a person opened while the pane was hidden still counts as opened when it is shown.
    if (!isVisible())
        return;
    const ContentView &view = m_window.view();
    const double size = view.size();
    // The ignored faces' grid is left out and gets no name choices.
    for (CardGridView *grid : {m_peopleGrid, m_facesGrid})
        grid->setNames(m_window.store().index().nameChoices);
    switch (m_page) {
    case PeoplePanePage::ignoredFaces:
        m_ignoredSource.reload();
        m_ignoredGrid->setSource(&m_ignoredSource, size);
        m_stack->setCurrentWidget(m_ignoredGrid);
        break;
    case PeoplePanePage::noIgnoredFaces:
        m_stack->setCurrentWidget(m_emptyIgnored);
        break;
    case PeoplePanePage::noPeopleFound: {
        const PeopleSection &people = m_window.people();
        m_nobodyFound->setText(PeopleSearchHint::text(
            view.search(), people.person() ? std::optional(people.peopleTitle()) : std::nullopt));
        m_stack->setCurrentWidget(m_nobodyFoundPage);
        // Forgetting the person makes the return to their page count as an opening, so once the
        // search is cleared it starts from the top.
        m_shownPerson.reset();
        break;
    }
    case PeoplePanePage::personFaces: {
        // The dereference holds because this page was chosen just above on the condition that a
        // person is open.
        const Person person = *m_window.people().person();
        m_facesSource.reload(person);
        m_facesGrid->setSource(&m_facesSource, size);
        m_facesGrid->setPinnedItem(m_facesSource.headerIndex());
        m_stack->setCurrentWidget(m_facesGrid);
        // Another person, another mode or a new open request for the same person each count as an
        // opening. Ticking a face changes none of them, so the grid stays where it is.
        const bool opened = m_shownPerson != person.id || m_shownMode != view.peopleMode() ||
                            view.personOpenRequest() != m_personOpenRequest;
        if (opened)
            m_facesGrid->scrollToItem(0);
        // Runs after the scroll to the top, so the pending faces win when both apply. A changed
        // request number also scrolls on a page that was already open.
        if ((opened && view.autoPendingPerson() == person.id) ||
            view.pendingScrollRequest() != m_pendingScrollRequest)
            scrollToPendingFaces();
        m_shownPerson = person.id;
        break;
    }
    case PeoplePanePage::peopleList: {
        m_peopleSource.reload();
        m_peopleGrid->setSource(&m_peopleSource, size);
        // The letters are made anew from the people the list holds now, whatever page showed before:
        // a person renamed or removed meanwhile must not leave a letter behind.
        const bool rail = view.peopleMode() != ContentView::unnamedMode;
        if (rail)
            m_rail->setPeople(m_peopleSource.people());
        m_rail->setVisible(rail);
        m_stack->setCurrentWidget(m_listPage);
        // The list moves when the last page was a person's or the mode has changed; new data alone
        // does not move it.
        if (m_shownPerson || m_shownMode != view.peopleMode())
            scrollBackInUnnamedList();
        m_shownPerson.reset();
        break;
    }
    }
    // Written after the switch, whose comparisons need the old values. Other visible pages record
    // the request numbers too: a pending scroll request going from 3 to 4 while the list is shown
    // is used up there.
    m_shownMode = view.peopleMode();
    m_pendingScrollRequest = view.pendingScrollRequest();
    m_personOpenRequest = view.personOpenRequest();
}

void PeoplePane::scrollToPendingFaces()
{
    // Without a pending header there is nothing to scroll to.
    if (const auto header = m_facesSource.headerIndex())
        m_facesGrid->scrollToItem(*header);
}

void PeoplePane::scrollBackInUnnamedList()
{
    const ContentView &view = m_window.view();
    // The way back to a place in the list exists for the unnamed groups alone; other modes, or no
    // saved position, start at the top.
    if (view.peopleMode() != ContentView::unnamedMode || !view.unnamedReturnPosition()) {
        m_peopleGrid->scrollToItem(0);
        return;
    }
    QList<QString> ids;
    for (const Person &person : m_peopleSource.people())
        ids.append(person.id);
    // The saved position picks its target from the ids now in the list, since the group left
    // behind may be gone. Without a target the grid does not move.
    if (const auto target = view.unnamedReturnPosition()->target(ids))
        if (const auto index = m_peopleSource.indexOf(*target))
            m_peopleGrid->scrollToItem(*index);
}
