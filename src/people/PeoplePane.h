#pragma once

#include "people/IgnoredFacesSource.h"
#include "people/PeopleDecisions.h"
#include "people/PeopleListSource.h"
#include "people/PeoplePanePage.h"
#include "people/PersonFacesSource.h"

#include <QWidget>
#include <optional>

class CardGridView;
class PeopleAlphabetRail;
class MainWindowController;
class QLabel;
class QStackedLayout;

// The People section's content area: the people list, an open person's faces or the ignored faces,
// chosen from the window's state after every change and kept in step with the store.
class PeoplePane : public QWidget
{
    Q_OBJECT
public:
    explicit PeoplePane(MainWindowController &window, QWidget *parent = nullptr);
    ~PeoplePane() override;

    PeoplePanePage page() const { return m_page; }
    CardGridView *peopleGrid() const { return m_peopleGrid; }
    PeopleAlphabetRail *rail() const { return m_rail; }
    CardGridView *facesGrid() const { return m_facesGrid; }
    CardGridView *ignoredGrid() const { return m_ignoredGrid; }
    // What a search that found nobody says.
    QLabel *nobodyFound() const { return m_nobodyFound; }
    const PeopleListSource &peopleList() const { return m_peopleSource; }
    const PersonFacesSource &personFaces() const { return m_facesSource; }
    PeopleDecisions &decisions() { return m_decisions; }

    // Brings the shown page and its cards up to date.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void scrollToPendingFaces();
    void scrollBackInUnnamedList();

    MainWindowController &m_window;
    PeopleDecisions m_decisions;
    PeopleListSource m_peopleSource;
    PersonFacesSource m_facesSource;
    IgnoredFacesSource m_ignoredSource;
    QStackedLayout *m_stack;
    QWidget *m_listPage;
    PeopleAlphabetRail *m_rail;
    CardGridView *m_peopleGrid;
    CardGridView *m_facesGrid;
    CardGridView *m_ignoredGrid;
    QLabel *m_emptyIgnored;
    QWidget *m_nobodyFoundPage;
    QLabel *m_nobodyFound;
    PeoplePanePage m_page = PeoplePanePage::peopleList;
    bool m_refreshQueued = false;
    // What the last refresh showed, to scroll only when it changes.
    std::optional<QString> m_shownPerson;
    QString m_shownMode;
    qint64 m_pendingScrollRequest = 0;
    qint64 m_personOpenRequest = 0;
};
