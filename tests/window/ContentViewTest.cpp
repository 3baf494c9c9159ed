/*
 * Checks the view state by itself: its starting values, which of them outlive the window, and how
 * its two signals count changes. Some setters write to a settings suite and others keep the value
 * in the window; one test reopens the window to tell them apart. The changed signal answers each
 * value that differs, while mutated waits for the end of a scope.
 */
#include "window/ContentView.h"

#include "support/MainWindowFixture.h"

#include <QSignalSpy>

namespace {

class ContentViewTest : public MainWindowFixture
{
};

TEST_F(ContentViewTest, StartsOnThePhotosSectionWithDefaultSettings)
{
    ContentView &v = view();
    EXPECT_EQ(v.tab(), QStringLiteral("photos"));
    EXPECT_EQ(v.peopleMode(), QStringLiteral("all"));
    EXPECT_EQ(v.size(), 190);
    EXPECT_EQ(v.gridWidth(), 600);
    EXPECT_TRUE(v.foldersExpanded() && v.albumsExpanded() && v.sidebarPeopleExpanded());
    EXPECT_TRUE(v.showInspector());
    EXPECT_FALSE(v.photosByDate());
    EXPECT_TRUE(v.photosAscending());
    EXPECT_TRUE(v.personByDate());
    EXPECT_TRUE(v.personAscending());
    EXPECT_EQ(v.collapsedFolderGroups(), QString());
    EXPECT_FALSE(v.selectedRoot() || v.selectedAlbum() || v.selectedPerson() || v.preview() ||
                 v.restorePath());
}

TEST_F(ContentViewTest, StoredSettingsSurviveTheWindowInTheirOwnSuites)
{
    view().setShowInspector(false);
    view().setPhotosByDate(true);
    view().setFoldersExpanded(false);
    view().setCollapsedFolderGroups(QStringLiteral("g1,g2"));
    view().setSearch(QStringLiteral("море"));
    view().setSize(240);
    // The view() calls after this work on a new window, so what they return is either stored or a
    // default: the size of 240 is back to 190.
    closeWindow();

    EXPECT_FALSE(view().showInspector());
    EXPECT_TRUE(view().photosByDate());
    EXPECT_FALSE(view().foldersExpanded());
    EXPECT_EQ(view().collapsedFolderGroups(), QStringLiteral("g1,g2"));
    EXPECT_EQ(view().search(), QString()) << "window state is not saved";
    EXPECT_EQ(view().size(), 190);

    // The inspector lives in the run's suite, the sort order in the standard one.
    EXPECT_TRUE(suite(QStringLiteral("run")).contains(StoredViewSettings::showInspectorKey));
    EXPECT_FALSE(suite(QStringLiteral("standard")).contains(StoredViewSettings::showInspectorKey));
    EXPECT_TRUE(suite(QStringLiteral("standard")).contains(StoredViewSettings::photosByDateKey));
    EXPECT_FALSE(suite(QStringLiteral("run")).contains(StoredViewSettings::photosByDateKey));
}

TEST_F(ContentViewTest, WrittenDefaultStaysWritten)
{
    // True is already the default, yet the key appears in the suite: an explicit choice is stored
    // even when it equals the default.
    view().setPhotosAscending(true);
    EXPECT_TRUE(suite(QStringLiteral("standard")).contains(StoredViewSettings::photosAscendingKey));
}

TEST_F(ContentViewTest, OneChangeScopeIsOneMutation)
{
    QSignalSpy mutated(&view(), &ContentView::mutated);
    QSignalSpy changed(&view(), &ContentView::changed);
    {
        ContentView::Change change(view());
        view().setTab(ContentView::peopleTab);
        view().setSearch(QStringLiteral("x"));
        // The tab and the first search give two changed signals; this repeat adds none.
        view().setSearch(QStringLiteral("x"));
        EXPECT_EQ(mutated.count(), 0);
    }
    EXPECT_EQ(mutated.count(), 1);
    EXPECT_EQ(changed.count(), 2) << "an equal value announces nothing";

    // Outside a scope a setter is its own mutation, so the count goes from 1 to 2.
    view().setShowStorage(true);
    EXPECT_EQ(mutated.count(), 2);
    {
        ContentView::Change change(view());
        view().setShowStorage(true);
    }
    EXPECT_EQ(mutated.count(), 2) << "a scope without a change is no mutation";
}

} // namespace
