/*
 * Checks the texts and the shown or enabled flags that HeadingRules derives from the view, the
 * store and the photo and people parts of the window. Each test puts the window into a state and
 * compares a freshly made HeadingContent with it. The cases go through the photos section, its
 * filters, the people section, and the banner and status panel. The last test instead confirms an
 * opened group and checks the command that goes to the backend.
 */
#include "window/HeadingRules.h"

#include "support/MainWindowFixture.h"

namespace {

class HeadingTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        store().setData(sampleCatalog());
        window();
    }
    // Makes a new value on each call. One kept in h does not follow later changes, so the tests
    // assign it again after changing the state.
    HeadingContent heading()
    {
        return HeadingRules::make(view(), store(), window().photos(), window().people());
    }
};

TEST_F(HeadingTest, PhotosSectionTitleHintAndSelectionBar)
{
    HeadingContent h = heading();
    EXPECT_EQ(h.title, QStringLiteral("Все фотографии"));
    EXPECT_EQ(h.hint, QStringLiteral("3 фотографии · оригиналы остаются в своих папках"));
    EXPECT_EQ(h.selectionTitle, QStringLiteral("Отмечено: 0"));
    EXPECT_TRUE(h.selectAllEnabled);
    EXPECT_FALSE(h.showsCheckedActions);
    EXPECT_FALSE(h.showsRemoveFromAlbum);
    EXPECT_EQ(h.jointPeopleTitle, QStringLiteral("Совместные фото"));
    EXPECT_EQ(h.yearsTitle, QStringLiteral("По годам"));

    view().setSelectedRoot(QStringLiteral("r1"));
    EXPECT_EQ(heading().title, QStringLiteral("Отпуск"));
    // The album's title replaces the folder's, and the hint counts the two photos of the album
    // instead of all three.
    view().setSelectedAlbum(QStringLiteral("a1"));
    view().setCheckedPhotos({QStringLiteral("p1")});
    h = heading();
    EXPECT_EQ(h.title, QStringLiteral("Лето"));
    EXPECT_EQ(h.hint, QStringLiteral("2 фотографии · оригиналы остаются в своих папках"));
    EXPECT_EQ(h.selectionTitle, QStringLiteral("Отмечено: 1"));
    EXPECT_TRUE(h.showsCheckedActions);
    EXPECT_TRUE(h.showsRemoveFromAlbum);
    // Running work disables both album actions although p1 is still checked.
    store().setBusy(true);
    h = heading();
    EXPECT_FALSE(h.toAlbumEnabled);
    EXPECT_FALSE(h.removeFromAlbumEnabled);

    view().setSearch(QStringLiteral("нет такого"));
    EXPECT_FALSE(heading().selectAllEnabled) << "nothing shown";
}

TEST_F(HeadingTest, FilterRowsAndYearButtons)
{
    {
        ContentView::Change change(view());
        // The title counts the ids in the set, which gives 3, while the names line looks them up
        // in the catalog and finds two.
        view().setJointPeople({QStringLiteral("h2"), QStringLiteral("h1"), QStringLiteral("gone")});
        view().setPlaceFilter(PlacePhotoFilter{{QStringLiteral("p1")}, QStringLiteral("Рим")});
        view().setSelectedYear(QStringLiteral("2020"));
    }
    HeadingContent h = heading();
    EXPECT_EQ(h.jointPeopleTitle, QStringLiteral("Совместные фото · 3"));
    EXPECT_EQ(h.jointPeopleNames, QStringLiteral("На фото все: Анна, Борис")) << "an unknown id is skipped";
    EXPECT_EQ(h.placeTitle, QStringLiteral("Рим"));
    EXPECT_TRUE(h.showsResetYear);
    EXPECT_FALSE(h.showsYearStrip);

    // Year 2020 stays chosen, but the open year strip takes the place of the reset button; the two
    // are not shown together.
    view().setShowYears(true);
    h = heading();
    EXPECT_EQ(h.yearsTitle, QStringLiteral("Скрыть годы"));
    EXPECT_TRUE(h.showsYearStrip);
    EXPECT_FALSE(h.showsResetYear);
}

TEST_F(HeadingTest, PeopleSectionMergeButtonAndNamingRow)
{
    view().setTab(ContentView::peopleTab);
    HeadingContent h = heading();
    EXPECT_EQ(h.title, QStringLiteral("Люди"));
    EXPECT_EQ(h.hint, QStringLiteral("Нажми на человека, чтобы открыть его фотографии."));
    EXPECT_TRUE(h.showsTitleMerge);
    EXPECT_TRUE(h.mergeEnabled);
    EXPECT_FALSE(h.showsNamingRow);
    // Busy disables merging. It is switched off again before a person is opened, because the
    // confirm checks below expect an idle store.
    store().setBusy(true);
    EXPECT_FALSE(heading().mergeEnabled);
    store().setBusy(false);

    // Opened named person with one waiting face (f2) of two.
    view().setSelectedPerson(QStringLiteral("h1"));
    h = heading();
    EXPECT_FALSE(h.showsTitleMerge);
    EXPECT_TRUE(h.showsNamingRow);
    // Ticked means not excluded: h1 has f1 and f2 and nothing is excluded, so 2 of 2. Ticks and
    // confirmation are separate, which is why f2 is ticked and still counted as waiting.
    EXPECT_EQ(h.tickedText, QStringLiteral("Отмечено: 2 из 2"));
    EXPECT_TRUE(h.confirmEnabled);
    EXPECT_TRUE(h.showsPersonSortRow);
    EXPECT_EQ(h.pendingJumpTitle, QStringLiteral("К подтверждению: 1 ↓"));

    // A blank name cannot be confirmed, with ticked faces or none, as the review header's button.
    view().setName(QStringLiteral(" \t "));
    EXPECT_FALSE(heading().confirmEnabled);
    view().setExcludedFaceIDs({QStringLiteral("f1"), QStringLiteral("f2")});
    h = heading();
    EXPECT_FALSE(h.confirmEnabled);
    EXPECT_EQ(h.tickedText, QStringLiteral("Отмечено: 0 из 2"));
    // Both faces are still excluded, yet confirming is possible again: the name decided it, not
    // the number of ticks.
    view().setName(QStringLiteral("Анна"));
    EXPECT_TRUE(heading().confirmEnabled);

    // An unnamed group: naming row, no sort row.
    view().setSelectedPerson(QStringLiteral("h3"));
    h = heading();
    EXPECT_EQ(h.title, QStringLiteral("Без имени"));
    EXPECT_TRUE(h.showsNamingRow);
    EXPECT_FALSE(h.showsPersonSortRow);

    // Mode "ignored": neither merge, naming nor sort.
    view().setPeopleMode(ContentView::ignoredMode);
    h = heading();
    EXPECT_FALSE(h.showsTitleMerge || h.showsNamingRow || h.showsPersonSortRow);
}

TEST_F(HeadingTest, MergeNeedsTwoActivePeople)
{
    Catalog single = sampleCatalog();
    // One face of h1 is left. The other people stay in the catalog but have no faces, so they do
    // not count as active and there is nobody to merge with. The button remains visible and is
    // only disabled.
    single.faces = {fixture::face("f1", "p1", "h1", 1)};
    store().setData(single);
    view().setTab(ContentView::peopleTab);
    EXPECT_TRUE(heading().showsTitleMerge);
    EXPECT_FALSE(heading().mergeEnabled);
}

TEST_F(HeadingTest, SuggestionBannerAndStatusPanel)
{
    HeadingContent h = heading();
    EXPECT_EQ(h.suggestionsBanner, QStringLiteral("Есть предложения имён: 1"));
    EXPECT_TRUE(h.showsStatusPanel);
    EXPECT_FALSE(h.showsSpinner);
    // The idle text is built from the preferences' own summary, so this check holds for whatever
    // settings the store starts with.
    EXPECT_EQ(h.statusText, QStringLiteral("Проверка папок: ") + store().syncPreferences().summary());
    EXPECT_TRUE(h.checkChangesEnabled);
    EXPECT_FALSE(h.checkLinksTitle);

    {
        // The banner is absent in the suggestions mode and returns in the unnamed mode, so it
        // depends on the mode and not on the section.
        ContentView::Change change(view());
        view().setTab(ContentView::peopleTab);
        view().setPeopleMode(ContentView::suggestionsMode);
    }
    EXPECT_FALSE(heading().suggestionsBanner);
    view().setPeopleMode(ContentView::unnamedMode);
    EXPECT_TRUE(heading().suggestionsBanner);

    store().setSyncing(true);
    h = heading();
    EXPECT_TRUE(h.showsSpinner);
    EXPECT_EQ(h.statusText, QStringLiteral("Синхронизация…"));
    EXPECT_FALSE(h.checkChangesEnabled);
    // Both flags are set now, and the text for suggestions wins over the one for syncing.
    store().setRefreshingSuggestions(true);
    EXPECT_EQ(heading().statusText, QStringLiteral("Подбор совпадений в фоне…"));

    Catalog catalog = sampleCatalog();
    // One photo marked for review and two missing ones make 3; the photo set to false is not
    // counted.
    catalog.photos[0].needsReview = true;
    catalog.photos[1].needsReview = false;
    catalog.missingPhotos = QList<Photo>{fixture::photo("m1", "x.jpg"), fixture::photo("m2", "y.jpg")};
    store().setData(catalog);
    EXPECT_EQ(heading().checkLinksTitle, QStringLiteral("Проверить связи: 3"));

    // The panel depends on there being folders: it goes even though the same three links are still
    // in the catalog and the store is still syncing.
    catalog.roots.clear();
    store().setData(catalog);
    EXPECT_FALSE(heading().showsStatusPanel);
}

TEST_F(HeadingTest, ConfirmGroupSendsOwnerFacesAndUntickedOnes)
{
    view().setSelectedPerson(QStringLiteral("h1"));
    view().setName(QStringLiteral("Анна"));
    // The excluded face travels as a JSON array in the fourth argument, and confirming empties the
    // set.
    view().setExcludedFaceIDs({QStringLiteral("f2")});
    window().commands().confirmOpenedGroup();
    EXPECT_TRUE(view().excludedFaceIDs().isEmpty());
    const QList<QStringList> sent = sentCommands();
    // Has to stop the test on failure, because first() must not be called on an empty list.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().mid(0, 4), (QStringList{QStringLiteral("review"), QStringLiteral("h1"),
                                                   QStringLiteral("Анна"), QStringLiteral("[\"f2\"]")}));
}

} // namespace
