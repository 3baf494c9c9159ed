/*
 * Runs the finder and its browser view on a store with a folder of three picture files, from
 * search to the attempted move to the trash. Each test sets a level or scope, calls search(),
 * waits until the store is idle and only then reads the report, the groups or the error text.
 * Groups are compared as text lines made by shownFiles(), so a mismatch shows file names instead
 * of ids.
 */
#include "EndToEndStore.h"
#include "duplicates/DuplicateBrowserView.h"
#include "duplicates/DuplicateFinder.h"
#include "duplicates/DuplicateTexts.h"
#include "duplicates/GroupListView.h"
#include "duplicates/MemberStrip.h"
#include "store/Images.h"
#include "support/QtPrinters.h"
#include "support/WidgetTestApplication.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

using namespace EndToEndPhotos;
using namespace Qt::StringLiterals;

namespace {

// A folder with a picture, its byte copy in a subfolder and the same picture as a smaller PNG, added
// to the catalog of the stand-in backend.
class DuplicateFinderEndToEndTest : public EndToEndStore
{
protected:
    void SetUp() override
    {
        EndToEndStore::SetUp();
        // A fatal failure in the base SetUp() returns only from that function, so without this
        // check the folder would be added to a half-prepared fixture.
        if (HasFatalFailure())
            return;
        folder = addCopiesFolder();
    }
    void TearDown() override
    {
        // The view works on the fixture's store, so it is destroyed before the base class takes
        // its own part down.
        view.reset();
        EndToEndStore::TearDown();
    }

    // Gives one line for each shown group, its kind and then its files relative to the added
    // folder, such as "exact: Копии/копия.jpg, оригинал.jpg".
    QStringList shownFiles(const DuplicateFinder &finder) const
    {
        QStringList files;
        for (const DuplicateGroup &group : finder.groups()) {
            QStringList names;
            for (const DuplicateMember &member : group.members)
                names.append(QDir(folder).relativeFilePath(member.path));
            // Sorting makes the line independent of member order. It goes by character code, so
            // the capital "К" of "Копии" comes before the small "д" of "другое.png".
            names.sort();
            files.append(group.kind + u": "_s + names.join(u", "_s));
        }
        return files;
    }

    // The returned reference is to the view held by the fixture; it ends with TearDown() or with
    // another call, which replaces the view.
    DuplicateBrowserView &openFinder()
    {
        DuplicateBrowserServices services;
        services.images = &images;
        view = std::make_unique<DuplicateBrowserView>(store(), services);
        view->resize(DuplicateBrowserView::sheetSize);
        view->show();
        // An ASSERT macro can't be used here because it returns no value from a function that must
        // return one.
        EXPECT_TRUE(waitIdle());
        return *view;
    }

    QString folder;
    Images images{Images::costLimit, 1};
    std::unique_ptr<DuplicateBrowserView> view;
};

} // namespace

TEST_F(DuplicateFinderEndToEndTest, ExactAndSimilarLevelsInTheWholeCatalogAndInAChosenFolder)
{
    DuplicateFinder finder(store());
    finder.appear();
    ASSERT_TRUE(waitIdle());

    finder.setLevel(u"exact"_s);
    finder.search();
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(finder.visibleReport());
    EXPECT_EQ(shownFiles(finder), QStringList({u"exact: Копии/копия.jpg, оригинал.jpg"_s}));

    finder.setLevel(u"similar"_s);
    finder.search();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(shownFiles(finder), QStringList({u"similar: Копии/копия.jpg, другое.png, оригинал.jpg"_s}));
    // The first part of the line holds the time of the search, which differs from run to run, so
    // section() starts at part 1.
    EXPECT_EQ(
        DuplicateTexts::reportLine(*finder.visibleReport(), finder.groups().size()).section(u" · "_s, 1),
        u"Весь каталог · Похожие · проверено 3 · групп 1 · ошибок 0"_s);

    // The subfolder alone holds one file: no group; the whole-catalog report stays stored but hidden.
    const std::optional<Root> root = this->root(folder);
    ASSERT_TRUE(root);
    finder.setScopedMode(true);
    // Scoped mode with no folders chosen is an empty scope, which differs from the absent scope of
    // the stored report.
    EXPECT_FALSE(finder.visibleReport());
    finder.setScope(DuplicateSearchScope{{{root->id, u"Копии"_s}}, true});
    finder.search();
    ASSERT_TRUE(waitIdle());
    // Tells a search that failed from one that found no groups, since both would leave the list
    // empty.
    ASSERT_EQ(errorText(), "");
    ASSERT_TRUE(finder.visibleReport());
    EXPECT_TRUE(finder.groups().isEmpty());
    ASSERT_TRUE(finder.visibleReport()->scope);
    EXPECT_EQ(*finder.visibleReport()->scope, (DuplicateSearchScope{{{root->id, u"Копии"_s}}, true}));

    // The added folder itself covers everything.
    finder.setScope(DuplicateSearchScope{{{root->id, u""_s}}, true});
    EXPECT_FALSE(finder.visibleReport());
    finder.search();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(shownFiles(finder), QStringList({u"similar: Копии/копия.jpg, другое.png, оригинал.jpg"_s}));
}

// A copy edited after the search is refused by the backend's check before anything moves, and the
// finder tells the user why.
TEST_F(DuplicateFinderEndToEndTest, ACopyChangedSinceTheSearchStaysAndTheFinderShowsWhy)
{
    DuplicateBrowserView &view = openFinder();
    view.finder().setLevel(u"exact"_s);
    view.finder().search();
    ASSERT_TRUE(waitIdle());
    const QString copyPath = QDir(folder).filePath(u"Копии/копия.jpg"_s);
    // Marks go by catalog id, not by path, so the photo is looked up first.
    view.finder().setMarked(photo(u"Копии/копия.jpg"_s)->id, true);
    ASSERT_TRUE(view.trashButton()->isEnabled());
    QFile copy(copyPath);
    ASSERT_TRUE(copy.open(QIODevice::Append));
    copy.write("edited");
    copy.close();

    // reviewTrash() fixes the list of files that handOff() then sends, so it has to come first.
    view.finder().reviewTrash();
    view.finder().handOff();
    ASSERT_TRUE(waitIdle());

    EXPECT_EQ(errorText(), "Файл «копия.jpg» изменился после поиска дублей; повтори поиск.");
    // The alert may not exist yet when the store goes idle, so the pointer is tested before its
    // visibility.
    ASSERT_TRUE(waitUntil([&] { return view.errorAlert() && view.errorAlert()->isVisible(); }));
    EXPECT_EQ(view.errorAlert()->informativeText(),
              u"Файл «копия.jpg» изменился после поиска дублей; повтори поиск."_s);
    EXPECT_FALSE(store().pendingTrashPlan());
    EXPECT_TRUE(QFileInfo::exists(copyPath));
    EXPECT_EQ(rels().size(), 3);
}

TEST_F(DuplicateFinderEndToEndTest, TheFinderOpenedAfterARestartShowsTheLastSearch)
{
    DuplicateFinder finder(store());
    finder.appear();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(finder.groups().isEmpty()) << "nothing was searched yet";
    EXPECT_EQ(store().status(), u"Поиск дублей ещё не выполнялся"_s);
    finder.setLevel(u"exact"_s);
    finder.search();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(shownFiles(finder), QStringList({u"exact: Копии/копия.jpg, оригинал.jpg"_s}));

    std::unique_ptr<Store> again = restartedStore();
    // The catalog has to be loaded before the groups are read: members that aren't in it are left
    // out, and a group with fewer than two is hidden.
    again->run({u"list"_s});
    ASSERT_TRUE(waitStoreIdle(*again, 60000));
    DuplicateFinder reopened(*again);
    reopened.appear();
    ASSERT_TRUE(waitStoreIdle(*again, 60000));
    EXPECT_FALSE(again->error());
    ASSERT_TRUE(reopened.visibleReport());
    EXPECT_EQ(shownFiles(reopened), QStringList({u"exact: Копии/копия.jpg, оригинал.jpg"_s}));
    // Counts the photos looked at, the PNG included, not the two files in the group.
    EXPECT_EQ(reopened.visibleReport()->checked, 3);
    EXPECT_EQ(again->status(), u"Поиск дублей: групп 1, проверено фотографий 3, ошибок 0"_s);
}
