#include "EndToEndStore.h"
#include "details/FileMetadataView.h"
#include "duplicates/DuplicateBrowserView.h"
#include "duplicates/DuplicateFinder.h"
#include "duplicates/GroupListView.h"
#include "duplicates/MemberStrip.h"
#include "kit/MetadataTextField.h"
#include "mainwindow/MainWindowContent.h"
#include "mainwindow/SheetHost.h"
#include "platform/SettingsSuite.h"
#include "support/QtPrinters.h"
#include "support/TrashFolders.h"
#include "support/TypedText.h"
#include "support/WidgetTestApplication.h"
#include "viewer/PhotoPreviewView.h"
#include "window/MainWindowController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The main window over the stand-in backend of the built application folder, with a folder holding a
// picture, its byte copy and a smaller look-alike; the user's Trash is the test's own.
class DuplicatesEndToEndTest : public EndToEndStore, public TrashFolders
{
protected:
    void SetUp() override
    {
        EndToEndStore::SetUp();
        if (HasFatalFailure())
            return;
        folder = addCopiesFolder();
    }
    void TearDown() override
    {
        content.reset();
        EndToEndStore::TearDown();
    }

    SettingsSuite suite(const QString &name)
    {
        return std::move(*SettingsSuite::open(name, m_windowSettings.path()));
    }

    // The window with its finder open on the exact copies of the folder.
    DuplicateBrowserView *openFinderOnCopies()
    {
        content = std::make_unique<MainWindowContent>(store(), suite(u"standard"_s), suite(u"run"_s),
                                                      WindowServices());
        content->show();
        if (!waitIdle())
            return nullptr;
        content->controller().view().setShowDuplicates(true);
        QDialog *sheet = content->sheets()->openSheet(WindowSheets::Sheet::duplicates);
        auto *finder = sheet ? sheet->findChild<DuplicateBrowserView *>() : nullptr;
        if (!finder || !waitIdle())
            return nullptr;
        finder->finder().setLevel(u"exact"_s);
        finder->searchButton()->click();
        if (!waitIdle() || !waitUntil([&] { return finder->memberStrip()->cards().size() == 2; }))
            return nullptr;
        return finder;
    }

    QString folder;
    std::unique_ptr<MainWindowContent> content;

private:
    QTemporaryDir m_windowSettings;
};

} // namespace

// Each part of each card stands below the one before it, the picture first: the card is as tall as
// what it holds when the search fills the finder and when the finder opens again on the stored report.
// A resize of the strip lays the cards out again only when the event loop next turns, as before any
// paint, so the check waits for that and names the first part out of place if it never comes.
TEST_F(DuplicatesEndToEndTest, ACardsTextsStandBelowItsPictureAfterASearchAndWhenTheFinderOpensAgain)
{
    const auto firstPartOutOfPlace = [](DuplicateBrowserView *finder) -> std::string {
        for (QWidget *card : finder->memberStrip()->cards()) {
            QLayout *column = card->layout();
            int above = -1;
            for (int i = 0; i < column->count(); ++i) {
                const QRect part = column->itemAt(i)->geometry();
                if (part.top() <= above)
                    return "part " + std::to_string(i) + " starts at " + std::to_string(part.top()) +
                           ", above the bottom of the one before it at " + std::to_string(above);
                above = part.bottom();
            }
            if (above > card->height())
                return "the card, " + std::to_string(card->height()) +
                       " high, ends before its last part at " + std::to_string(above);
        }
        return {};
    };
    const auto expectStacked = [&](DuplicateBrowserView *finder) {
        EXPECT_TRUE(waitUntil([&] { return firstPartOutOfPlace(finder).empty(); }))
            << firstPartOutOfPlace(finder);
    };
    DuplicateBrowserView *finder = openFinderOnCopies();
    ASSERT_TRUE(finder);
    expectStacked(finder);

    content->controller().view().setShowDuplicates(false);
    ASSERT_TRUE(waitUntil([&] { return !content->sheets()->openSheet(WindowSheets::Sheet::duplicates); }));
    content->controller().view().setShowDuplicates(true);
    QDialog *sheet = content->sheets()->openSheet(WindowSheets::Sheet::duplicates);
    ASSERT_TRUE(sheet);
    finder = sheet->findChild<DuplicateBrowserView *>();
    ASSERT_TRUE(finder);
    ASSERT_TRUE(waitUntil([&] { return finder->memberStrip()->cards().size() == 2; }));
    ASSERT_TRUE(waitIdle());
    expectStacked(finder);
}

// The finder's "Крупно" opens the same viewer as the main window's, metadata editor included: the
// description typed there is in the file.
TEST_F(DuplicatesEndToEndTest, TheFindersViewerEditsAFilesDescriptionLikeTheMainWindowsViewer)
{
    DuplicateBrowserView *finder = openFinderOnCopies();
    ASSERT_TRUE(finder);
    const DuplicateMember member = finder->finder().current()->members[0];
    QPushButton *large = nullptr;
    for (QPushButton *button : finder->memberStrip()->cards()[0]->findChildren<QPushButton *>())
        if (button->text() == u"Крупно"_s)
            large = button;
    ASSERT_TRUE(large);
    large->click();
    ASSERT_TRUE(finder->previewSheet());
    auto *viewer = finder->previewSheet()->findChild<PhotoPreviewView *>();
    ASSERT_TRUE(viewer);
    QPushButton *details = nullptr;
    for (QPushButton *button : viewer->findChildren<QPushButton *>())
        if (button->text() == u"Сведения и метаданные…"_s)
            details = button;
    ASSERT_TRUE(details);
    // Once the viewer has found the original on disk.
    ASSERT_TRUE(waitUntil([&] { return details->isEnabled(); }));
    details->click();
    ASSERT_TRUE(waitIdle());

    auto *editor = viewer->findChild<FileMetadataView *>();
    ASSERT_TRUE(editor) << "the finder's viewer opens the metadata editor, not a bare list of tags";
    ASSERT_TRUE(waitUntil([&] { return editor->descriptionField()->isEnabled(); }));
    MetadataTextField *description = editor->descriptionField();
    description->modeMenu()->setCurrentIndex(1);
    Q_EMIT description->modeMenu()->activated(1);
    typeText(description->editor(), u"Копия с карты памяти"_s);
    ASSERT_TRUE(editor->saveButton()->isEnabled());
    editor->saveButton()->click();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(errorText(), "");

    QProcess exiftool;
    exiftool.start(u"exiftool"_s,
                   {u"-charset"_s, u"utf8"_s, u"-s3"_s, u"-XMP-dc:Description"_s, member.path});
    ASSERT_TRUE(exiftool.waitForFinished());
    EXPECT_EQ(QString::fromUtf8(exiftool.readAllStandardOutput()).trimmed(), u"Копия с карты памяти"_s);
}

// The whole way of a copy in the program as it is put together: found by the finder, marked, reviewed,
// checked by the backend, moved by the file operations to the Trash with a receipt, and gone from the
// disk, the catalog and the finder.
TEST_F(DuplicatesEndToEndTest, AMarkedExactCopyGoesToTheTrashAndLeavesTheDiskTheCatalogAndTheFinder)
{
    DuplicateBrowserView *finder = openFinderOnCopies();
    ASSERT_TRUE(finder);
    EXPECT_EQ(finder->groupList()->groups().size(), 1);

    const QString copyId = photo(u"Копии/копия.jpg"_s)->id;
    QList<QCheckBox *> marks = finder->memberStrip()->findChildren<QCheckBox *>();
    ASSERT_EQ(marks.size(), 2);
    const qsizetype copyAt = finder->finder().current()->members[0].id == copyId ? 0 : 1;
    marks[copyAt]->click();
    EXPECT_EQ(finder->markedCount()->text(), u"Отмечено: 1"_s);
    // Both files marked leaves no copy: the move is refused until one is kept.
    marks[1 - copyAt]->click();
    EXPECT_FALSE(finder->trashButton()->isEnabled());
    marks[1 - copyAt]->click();
    ASSERT_TRUE(finder->trashButton()->isEnabled());

    finder->trashButton()->click();
    ASSERT_TRUE(finder->trashSheet());
    QPushButton *confirm = nullptr;
    for (QPushButton *button : finder->trashSheet()->findChildren<QPushButton *>())
        if (button->text() == u"В Корзину"_s)
            confirm = button;
    ASSERT_TRUE(confirm);
    confirm->click();
    EXPECT_FALSE(finder->finder().confirmTrash());
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(waitUntil([&] { return !store().recycling(); }, 60000) && waitIdle());

    ASSERT_EQ(errorText(), "");
    EXPECT_FALSE(store().pendingTrashPlan());
    EXPECT_EQ(store().status(), u"Перемещено в Корзину фотографий: 1."_s);
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(u"Копии/копия.jpg"_s)));
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(u"оригинал.jpg"_s)));
    EXPECT_EQ(QDir(trashFiles()).entryList(QDir::Files), QStringList{u"копия.jpg"_s});
    EXPECT_EQ(rels(), (QStringList{u"другое.png"_s, u"оригинал.jpg"_s}));
    EXPECT_TRUE(QDir(catalogFolder() + u"/trash-plans"_s).entryList(QDir::Files).isEmpty());
    // The group kept one file, so it is no longer shown, and the moved file's mark went with it.
    EXPECT_TRUE(finder->finder().groups().isEmpty());
    EXPECT_TRUE(finder->finder().marked().isEmpty());
    EXPECT_EQ(finder->markedCount()->text(), u"Отмечено: 0"_s);
}
