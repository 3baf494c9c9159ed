/*
 * Calls the people-card decisions directly, with no card on screen, and compares the commands they
 * send. The decisions object works on the same store and view the fixture exposes, so a test sets
 * the state there, makes the call, then reads sentCommands() or the view. A sent command leaves
 * the store busy, and most decisions are refused while it is, so tests that send several wait for
 * idle in between.
 */
#include "people/PeopleDecisions.h"

#include "support/MainWindowFixture.h"
#include "support/WidgetTestApplication.h"

#include <gtest/gtest.h>

namespace {

using namespace fixture;

class PeopleDecisionsTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The base goes first: the next lines use its store and window.
        MainWindowFixture::SetUp();
        store().setData(sampleCatalog());
        decisions = std::make_unique<PeopleDecisions>(window());
    }
    // The id must be in the store's current catalog, because the lookup result is dereferenced
    // without a check.
    const Person &personOf(const char *id) { return *store().index().people.find(text(id)); }
    const Face &faceOf(const char *id) { return *store().index().faceTables().faces().find(text(id)); }

    // A pointer, so that it is built only after the base set-up and the sample catalog are in
    // place.
    std::unique_ptr<PeopleDecisions> decisions;
};

TEST_F(PeopleDecisionsTest, EveryCardCommandCarriesItsArguments)
{
    // Each once the store is idle again, as the buttons allow.
    const std::function<void()> clicks[] = {
        [&] { decisions->setPortrait(personOf("h1"), faceOf("f1")); },
        [&] { decisions->acceptSuggestion(faceOf("f5")); },
        [&] { decisions->notPerson(text("f4")); },
        [&] { decisions->ignoreFace(text("f3")); },
        [&] { decisions->ignoreGroup(text("h3")); },
        [&] { decisions->unignore(text("f2")); },
        [&] { decisions->assign(text("f1"), text("  Борис  ")); },
        [&] { decisions->assignSingle(text("h3"), text("f4"), text("\tВера\n")); },
    };
    for (const auto &click : clicks) {
        click();
        // Stops the test at once if the store stays busy, since the clicks after that would be
        // refused and the list below would differ for the wrong reason.
        ASSERT_TRUE(waitIdle());
    }
    // The call for f5 passes no person: h2 comes from the face's own suggestion. Both typed names
    // arrive without their outer spaces, tab and newline.
    EXPECT_EQ(sentCommands(), (QList<QStringList>{
                                  {"set-portrait", "h1", "f1"},
                                  {"accept-suggestion", "f5", "h2"},
                                  {"not-person", "f4"},
                                  {"ignore", "f3"},
                                  {"ignore-group", "h3"},
                                  {"unignore", "f2"},
                                  {"assign", "f1", "Борис"},
                                  {"assign-single", "h3", "f4", "Вера"},
                              }));
}

TEST_F(PeopleDecisionsTest, NamesTravelAsOneArgumentTrimmedAtTheirEndsOnly)
{
    // Quotes, an inner newline, "@ogier" and "-v" must all stay inside one argument; only the two
    // spaces at each end go.
    const QString name = text("  Д'Артаньян \"Шарль\" @ogier -v\nде Бац  ");
    decisions->assign(text("f1"), name);
    ASSERT_TRUE(waitIdle());
    // A whole name that looks like a file reference or, below, an option must still arrive
    // unchanged in the name's position.
    decisions->assignSingle(text("h3"), text("f4"), text("@selection"));
    ASSERT_TRUE(waitIdle());
    decisions->assignSingle(text("h3"), text("f4"), text("-h"));
    EXPECT_EQ(sentCommands(), (QList<QStringList>{{"assign", "f1", name.trimmed()},
                                                  {"assign-single", "h3", "f4", "@selection"},
                                                  {"assign-single", "h3", "f4", "-h"}}));
}

TEST_F(PeopleDecisionsTest, BlankNamesAndABusyStoreSendNothingWhereTheButtonsWouldBeDisabled)
{
    decisions->assign(text("f1"), text(" \n\t "));
    decisions->assignSingle(text("h3"), text("f4"), text("   "));
    // Set by hand, with no command running, so the calls below meet the busy rule alone.
    store().setBusy(true);
    decisions->assignSingle(text("h3"), text("f4"), text("Вера"));
    decisions->setPortrait(personOf("h1"), faceOf("f1"));
    decisions->notPerson(text("f4"));
    decisions->ignoreFace(text("f4"));
    decisions->ignoreGroup(text("h3"));
    decisions->unignore(text("f4"));
    decisions->acceptSuggestion(faceOf("f5"));
    // Ticks are frozen too: f1 would be in the excluded set if this call had worked.
    decisions->toggleTick(text("f1"));
    EXPECT_TRUE(view().excludedFaceIDs().isEmpty());
    // Reassigning one face still sends while a command runs: the store queues it.
    decisions->assign(text("f1"), text("Борис"));
    // Going idle must not bring back the refused calls, so the queued assign is all that is
    // listed.
    store().setBusy(false);
    EXPECT_EQ(sentCommands(), (QList<QStringList>{{"assign", "f1", "Борис"}}));
}

TEST_F(PeopleDecisionsTest, ASecondAnswerWhileTheFirstIsPendingSendsNothing)
{
    // The slow script keeps the first answer running, so f5 is still pending when the next calls
    // come.
    backend.script(QStringLiteral("accept-suggestion"), {QStringLiteral("sleep 0.5")});
    decisions->acceptSuggestion(faceOf("f5"));
    ASSERT_TRUE(store().pendingDecisionIDs().contains(text("f5")));
    store().setBusy(false); // the button's rule alone, as while a background command holds the queue
    decisions->acceptSuggestion(faceOf("f5"));
    // Accepting and rejecting share the pending mark, so the opposite answer is held back as well.
    decisions->rejectSuggestion(faceOf("f5"));
    // "Это не человек" is no pending decision: a second click sends again once the store is idle.
    EXPECT_EQ(sentCommands(1), (QList<QStringList>{{"accept-suggestion"}}));
    decisions->notPerson(text("f4"));
    ASSERT_TRUE(waitIdle());
    decisions->notPerson(text("f4"));
    // With 1 as its argument, sentCommands() gives just the first word of each command.
    EXPECT_EQ(sentCommands(1), (QList<QStringList>{{"accept-suggestion"}, {"not-person"}, {"not-person"}}));
}

TEST_F(PeopleDecisionsTest, PortraitsOnlyForConfirmedFacesOfNamedPeopleAndProposalsOnlyWhileCurrent)
{
    // h3 is an unnamed group, and f2 on the next line is still unconfirmed for h1, so each call
    // breaks one condition.
    decisions->setPortrait(personOf("h3"), faceOf("f4"));
    decisions->setPortrait(personOf("h1"), faceOf("f2"));
    // An old copy of a face that has since been confirmed answers nothing.
    Catalog catalog = store().data();
    // Index 4 is f5, which relies on the order of faces in the sample catalog.
    catalog.faces[4].confirmed = 1;
    store().setData(catalog);
    // The copy still says unconfirmed and proposed for h2, while the store now has f5 confirmed;
    // the store's state decides.
    decisions->acceptSuggestion(face("f5", "p3", "", 0, 0, "h2"));
    EXPECT_TRUE(sentCommands().isEmpty());
}

TEST_F(PeopleDecisionsTest, TicksToggleTheUntickedFaces)
{
    decisions->toggleTick(text("f1"));
    decisions->toggleTick(text("f2"));
    // The set goes {f1}, {f1, f2}, {f2}: a second toggle takes the face out again.
    decisions->toggleTick(text("f1"));
    EXPECT_EQ(view().excludedFaceIDs(), (QSet<QString>{text("f2")}));
}

TEST_F(PeopleDecisionsTest, OpeningAPersonKeepsTheModeOnlyForUnnamedGroups)
{
    view().setTab(ContentView::peopleTab);
    view().setPeopleMode(ContentView::unnamedMode);
    decisions->openPerson(personOf("h3"));
    EXPECT_EQ(view().selectedPerson(), text("h3"));
    EXPECT_EQ(view().peopleMode(), ContentView::unnamedMode);
    // Starts from a mode other than the expected one, so that opening the named h2 has to switch
    // to allMode itself.
    view().setPeopleMode(ContentView::suggestionsMode);
    decisions->openPerson(personOf("h2"));
    EXPECT_EQ(view().selectedPerson(), text("h2"));
    EXPECT_EQ(view().peopleMode(), ContentView::allMode);
    EXPECT_EQ(view().autoPendingPerson(), std::nullopt);
}

} // namespace
