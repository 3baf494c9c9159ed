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
#include <QLabel>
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
        if (HasFatalFailure())
            return;
        folder = addCopiesFolder();
    }

    QStringList shownFiles(const DuplicateFinder &finder) const
    {
        QStringList files;
        for (const DuplicateGroup &group : finder.groups()) {
            QStringList names;
            for (const DuplicateMember &member : group.members)
                names.append(QDir(folder).relativeFilePath(member.path));
            names.sort();
            files.append(group.kind + u": "_s + names.join(u", "_s));
        }
        return files;
    }

    QString folder;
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
    EXPECT_EQ(
        DuplicateTexts::reportLine(*finder.visibleReport(), finder.groups().size()).section(u" · "_s, 1),
        u"Весь каталог · Похожие · проверено 3 · групп 1 · ошибок 0"_s);

    // The subfolder alone holds one file: no group; the whole-catalog report stays stored but hidden.
    const std::optional<Root> root = this->root(folder);
    ASSERT_TRUE(root);
    finder.setScopedMode(true);
    EXPECT_FALSE(finder.visibleReport());
    finder.setScope(DuplicateSearchScope{{{root->id, u"Копии"_s}}, true});
    finder.search();
    ASSERT_TRUE(waitIdle());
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

TEST_F(DuplicateFinderEndToEndTest, TheMarkedCopyGoesThroughTheReviewToTheBackendsTrashPlan)
{
    Images images(Images::costLimit, 1);
    DuplicateBrowserServices services;
    services.images = &images;
    DuplicateBrowserView view(store(), services);
    view.resize(DuplicateBrowserView::sheetSize);
    view.show();
    ASSERT_TRUE(waitIdle());
    view.finder().setLevel(u"exact"_s);
    view.searchButton()->click();
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(waitUntil([&] { return view.memberStrip()->cards().size() == 2; }));
    EXPECT_EQ(view.groupList()->groups().size(), 1);

    const QString copyId = photo(u"Копии/копия.jpg"_s)->id;
    QList<QCheckBox *> marks = view.memberStrip()->findChildren<QCheckBox *>();
    ASSERT_EQ(marks.size(), 2);
    const DuplicateGroup group = *view.finder().current();
    const qsizetype copyAt = group.members[0].id == copyId ? 0 : 1;
    marks[copyAt]->click();
    EXPECT_EQ(view.markedCount()->text(), u"Отмечено: 1"_s);
    // Both files marked leaves no copy: the move is refused until one is kept.
    marks[1 - copyAt]->click();
    EXPECT_FALSE(view.trashButton()->isEnabled());
    marks[1 - copyAt]->click();
    ASSERT_TRUE(view.trashButton()->isEnabled());

    view.trashButton()->click();
    ASSERT_TRUE(view.trashSheet());
    QPushButton *confirm = nullptr;
    for (QPushButton *button : view.trashSheet()->findChildren<QPushButton *>())
        if (button->text() == u"В Корзину"_s)
            confirm = button;
    ASSERT_TRUE(confirm);
    confirm->click();
    EXPECT_FALSE(view.finder().confirmTrash());
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(errorText(), "");
    ASSERT_TRUE(store().pendingTrashPlan());
    ASSERT_EQ(store().pendingTrashPlan()->items.size(), 1);
    EXPECT_EQ(store().pendingTrashPlan()->items[0].id, copyId);
    EXPECT_EQ(view.finder().marked(), QSet<QString>({copyId}));

    // Once the copy has left the catalog, its group and its mark go too.
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(u"Копии/копия.jpg"_s)));
    runAndWait({u"sync-files"_s});
    EXPECT_TRUE(view.finder().groups().isEmpty());
    EXPECT_TRUE(view.finder().marked().isEmpty());
    EXPECT_EQ(view.markedCount()->text(), u"Отмечено: 0"_s);
}
