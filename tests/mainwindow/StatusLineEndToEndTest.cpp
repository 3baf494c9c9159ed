#include "EndToEndStore.h"
#include "WindowSettling.h"
#include "files/BatchMetadataView.h"
#include "kit/ElidedLineLabel.h"
#include "kit/MetadataTextField.h"
#include "mainwindow/MainWindowContent.h"
#include "mainwindow/SheetHost.h"
#include "mainwindow/StatusBar.h"
#include "platform/SettingsSuite.h"
#include "store/Images.h"
#include "support/ManualTimerSource.h"
#include "support/QtPrinters.h"
#include "support/TrashFolders.h"
#include "support/WidgetTestApplication.h"
#include "viewer/PhotoPreviewView.h"
#include "viewer/SlideshowCanvas.h"
#include "viewer/SlideshowLoader.h"
#include "viewer/SlideshowPlayback.h"
#include "viewer/SlideshowView.h"
#include "viewer/SlideshowWindowPresenter.h"
#include "window/MainWindowController.h"

#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThreadPool>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The main window over the stand-in backend with a folder of two photos, the store's delays in the
// test's hand: what the window's own commands did stays readable on the status line, and in the
// sheet that covers it, whatever work follows.
class StatusLineEndToEndTest : public EndToEndStore
{
protected:
    void SetUp() override
    {
        timers = &manualTimers;
        EndToEndStore::SetUp();
        if (HasFatalFailure())
            return;
        const QString folder = scratch(u"Фото"_s);
        ASSERT_TRUE(EndToEndPhotos::writeJpeg(QDir(folder).filePath(u"один.jpg"_s)));
        ASSERT_TRUE(EndToEndPhotos::writeJpeg(QDir(folder).filePath(u"два.jpg"_s), 200, 100));
        scanFolders({folder});
        ASSERT_EQ(errorText(), "");
        content = std::make_unique<MainWindowContent>(store(), suite(u"standard"_s), suite(u"run"_s),
                                                      WindowServices());
        content->resize(1280, 860);
        content->show();
        ASSERT_NO_FATAL_FAILURE(settle());
    }
    void TearDown() override
    {
        content.reset();
        EndToEndStore::TearDown();
    }

    SettingsSuite suite(const QString &name)
    {
        return std::move(*SettingsSuite::open(name, scratch(u"window"_s)));
    }
    // Everything the last action started has ended, what it queued included.
    void settle() { ASSERT_TRUE(settleWindow(store(), *content)) << "the store never stayed idle"; }
    QString statusLine() const { return content->statusBar()->statusLabel()->fullText(); }

    // The batch editor the window opens for the ticked photos from the menu.
    BatchMetadataView *openBatchEditor()
    {
        content->controller().dispatcher().dispatch(KestrelaMenuAction::editMetadata);
        settle();
        QDialog *dialog = content->sheets()->openSheet(WindowSheets::Sheet::batchMetadata);
        return dialog ? dialog->findChild<BatchMetadataView *>() : nullptr;
    }
    static void addKeyword(BatchMetadataView &sheet, const QString &keyword)
    {
        MetadataTextField *keywords = sheet.keywordsField();
        keywords->modeMenu()->setCurrentIndex(1);
        Q_EMIT keywords->modeMenu()->activated(1);
        keywords->editor()->setPlainText(keyword);
    }

    ManualTimerSource manualTimers;
    std::unique_ptr<MainWindowContent> content;
};

// The same window, for what it shows of a photo renamed on its own disk.
using RenamedPhotoEndToEndTest = StatusLineEndToEndTest;

// The same window with a Trash of the test's own, for a slideshow whose photos change while it runs.
class SlideshowEndToEndTest : public StatusLineEndToEndTest, public TrashFolders
{
protected:
    // The pictures of changed files are drawn again from the program's own cache, as in the program.
    void adjustSetup(StoreSetup &setup) override
    {
        setup.invalidateImage = [](const QString &path) { Images::shared().invalidate(path); };
    }
    // Starts a slideshow from the viewer opened on `photo`; the slideshow's view, none when it failed.
    SlideshowView *startSlideshow(const Photo &photo)
    {
        content->controller().view().setInlinePreview(PhotoSelection{photo});
        settle();
        auto *viewer = qobject_cast<PhotoPreviewView *>(content->photosPane()->viewer());
        if (!viewer)
            return nullptr;
        qobject_cast<QAbstractButton *>(viewer->control(u"Слайд-шоу"_s))->click();
        return slideshow();
    }
    SlideshowView *slideshow() const
    {
        auto *presenter =
            dynamic_cast<SlideshowWindowPresenter *>(content->controller().view().shares().slideshow.get());
        return presenter && presenter->window() ? presenter->window()->findChild<SlideshowView *>() : nullptr;
    }
    // Moves the photo to the Trash as "Удалить фотографию…" does once confirmed.
    void moveToTrash(const Photo &photo)
    {
        photoCommand(u"photo-trash-prepare"_s, {photo.id});
        ASSERT_TRUE(waitUntil([&] { return !store().recycling(); }, 60000));
        settle();
    }
};

} // namespace

// The batch editor writes the photo the inspector shows, which the window then reads again: the save's
// result stays on the status line and in the sheet through the re-read and for the whole hold, and the
// re-read speaks after it. A second save counts the file that already held the keyword apart.
TEST_F(StatusLineEndToEndTest, TheBatchEditorsResultStaysOnTheLineAfterTheReReadAndCountsFilesLeftAlone)
{
    const Photo one = *photo(u"один.jpg"_s);
    content->controller().photos().selectPhoto(one);
    ASSERT_TRUE(waitUntil([&] { return store().metadata().has_value(); }));
    ASSERT_NO_FATAL_FAILURE(settle());
    BatchMetadataView *sheet = openBatchEditor();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->statusLabel()->isVisibleTo(sheet)) << "nothing saved yet";
    addKeyword(*sheet, u"море"_s);
    sheet->saveButton()->click();
    ASSERT_NO_FATAL_FAILURE(settle());
    ASSERT_EQ(errorText(), "");
    // The inspector's reading is of the file as written.
    ASSERT_TRUE(store().metadata());
    EXPECT_EQ(store().metadata()->keywords, QList<QString>{u"море"_s});

    const QString written = u"Метаданные записаны в файлы: 1. Ошибок: 0."_s;
    EXPECT_EQ(statusLine(), written);
    EXPECT_TRUE(sheet->statusLabel()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->statusLabel()->text(), written);
    EXPECT_FALSE(sheet->progressBar()->isVisibleTo(sheet));
    manualTimers.advance(StoreSetup().resultHold - 1ms);
    EXPECT_EQ(statusLine(), written);
    manualTimers.advance(1ms);
    EXPECT_EQ(statusLine(), u"Метаданные прочитаны из исходного файла"_s) << "the re-read waited its turn";
    content->sheets()->openSheet(WindowSheets::Sheet::batchMetadata)->reject();
    ASSERT_NO_FATAL_FAILURE(settle());

    const QDateTime untouched = QFileInfo(one.path).lastModified();
    content->controller().photos().selectAllPhotos();
    sheet = openBatchEditor();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->countLabel()->text(), u"Файлов: 2"_s);
    addKeyword(*sheet, u"море"_s);
    sheet->saveButton()->click();
    ASSERT_NO_FATAL_FAILURE(settle());
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(statusLine(), u"Метаданные записаны в файлы: 1. Без изменений: 1. Ошибок: 0."_s);
    EXPECT_EQ(QFileInfo(one.path).lastModified(), untouched);
}

// A photo renamed while it is open large: the slideshow started from the viewer names it by its new
// name, also started a second time, and a slideshow running while the photo is renamed once more
// follows at once; the picture is read from the renamed file.
TEST_F(RenamedPhotoEndToEndTest, TheSlideshowNamesTheFileAsTheCatalogHasItNow)
{
    const Photo one = *photo(u"один.jpg"_s);
    content->controller().view().setInlinePreview(PhotoSelection{one});
    ASSERT_NO_FATAL_FAILURE(settle());
    auto *viewer = qobject_cast<PhotoPreviewView *>(content->photosPane()->viewer());
    ASSERT_TRUE(viewer);
    runAndWait({u"rename-photo"_s, one.id, u"Кофе в Казани.jpg"_s});
    ASSERT_EQ(errorText(), "");
    ASSERT_NO_FATAL_FAILURE(settle());
    ASSERT_TRUE(photo(u"Кофе в Казани.jpg"_s));

    auto *presenter =
        dynamic_cast<SlideshowWindowPresenter *>(content->controller().view().shares().slideshow.get());
    ASSERT_TRUE(presenter);
    const auto slideshow = [&]() -> SlideshowView * {
        return presenter->window() ? presenter->window()->findChild<SlideshowView *>() : nullptr;
    };
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first start" : "second start");
        qobject_cast<QAbstractButton *>(viewer->control(u"Слайд-шоу"_s))->click();
        ASSERT_TRUE(slideshow());
        EXPECT_TRUE(slideshow()->caption().startsWith(u"Кофе в Казани.jpg · "_s))
            << slideshow()->caption().toStdString();
        ASSERT_TRUE(waitUntil([&] { return !slideshow()->loader().image().isNull(); }));
        EXPECT_TRUE(slideshow()->loader().original()) << "the picture read from the renamed file";
        EXPECT_TRUE(slideshow()->handleKey(Qt::Key_Escape, {}));
        ASSERT_FALSE(slideshow());
    }

    qobject_cast<QAbstractButton *>(viewer->control(u"Слайд-шоу"_s))->click();
    ASSERT_TRUE(slideshow());
    runAndWait({u"rename-photo"_s, one.id, u"Чай.jpg"_s});
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_TRUE(slideshow()->caption().startsWith(u"Чай.jpg · "_s)) << slideshow()->caption().toStdString();
    slideshow()->handleKey(Qt::Key_Escape, {});
}

// A slideshow follows the catalog while it runs: the photo on show, turned meanwhile, is shown turned
// at once; a photo moved to the Trash leaves the sequence and its count, the next one taking its place;
// the last one gone ends the slideshow.
TEST_F(SlideshowEndToEndTest, TurnedPhotosShowTurnedAndPhotosMovedToTheTrashLeaveTheSequence)
{
    const Photo one = *photo(u"один.jpg"_s);
    SlideshowView *show = startSlideshow(one);
    ASSERT_TRUE(show);
    // Paused, so only what the catalog brings changes the picture.
    show->playback().setPlaying(false);
    ASSERT_TRUE(waitUntil([&] { return show->loader().original(); }));
    EXPECT_GT(show->loader().image().width(), show->loader().image().height()) << "as written, 320×160";
    EXPECT_EQ(show->counter(), u"2 / 2"_s) << "after «два.jpg» in the grid's order";

    photoCommand(u"photo-rotate"_s, {one.id}, {u"clockwise"_s});
    ASSERT_EQ(errorText(), "");
    settle();
    EXPECT_TRUE(waitUntil([&] {
        return show->loader().original() && show->loader().image().height() > show->loader().image().width();
    })) << "still read as before it was turned";
    EXPECT_TRUE(waitUntil([&] {
        const QList<SlideshowLayer> layers = show->canvas()->stage().frame();
        return !layers.isEmpty() && layers.constLast().image.height() > layers.constLast().image.width();
    })) << "still on screen as before it was turned";

    moveToTrash(one);
    ASSERT_EQ(errorText(), "");
    ASSERT_EQ(slideshow(), show);
    EXPECT_EQ(show->counter(), u"1 / 1"_s);
    EXPECT_TRUE(show->caption().startsWith(u"два.jpg · "_s)) << show->caption().toStdString();
    EXPECT_TRUE(waitUntil([&] { return show->loader().original() && show->loader().image().width() == 200; }))
        << "the next photo's picture";

    moveToTrash(*photo(u"два.jpg"_s));
    EXPECT_TRUE(waitUntil([&] { return slideshow() == nullptr; })) << "a slideshow of no photos";
}

// A photo open in the viewer of the people page (as a person's photo opens) and moved to the Trash: the
// viewer closes with it, as it does in "Все фотографии", rather than showing a photo no longer there.
TEST_F(SlideshowEndToEndTest, TheViewerOfThePeoplePageClosesWhenItsPhotoGoesToTheTrash)
{
    const Photo one = *photo(u"один.jpg"_s);
    content->controller().view().setTab(ContentView::peopleTab);
    settle();
    content->controller().photos().openInlinePreview(one);
    settle();
    ASSERT_TRUE(content->controller().view().inlinePreview());
    ASSERT_TRUE(content->photosPane()->viewer());
    moveToTrash(one);
    ASSERT_EQ(errorText(), "");
    EXPECT_FALSE(photo(u"один.jpg"_s)) << "the photo is still in the catalog";
    EXPECT_FALSE(content->controller().view().inlinePreview());
    EXPECT_NE(content->controller().view().selectedPhotoID(), std::optional<QString>(one.id));
}

// The inspector's reading of the selected photo says so on the status line once the line is free; with
// no photo selected any more ("Выбери фотографию"), the line no longer speaks of a reading.
TEST_F(StatusLineEndToEndTest, TheReadingsLineGoesWithTheSelection)
{
    manualTimers.advance(StoreSetup().resultHold);
    const QString before = statusLine();
    ASSERT_FALSE(before.isEmpty());
    content->controller().photos().selectPhoto(*photo(u"один.jpg"_s));
    ASSERT_TRUE(waitUntil([&] { return store().metadata().has_value(); }));
    ASSERT_NO_FATAL_FAILURE(settle());
    manualTimers.advance(StoreSetup().resultHold);
    ASSERT_EQ(statusLine(), u"Метаданные прочитаны из исходного файла"_s);

    content->controller().view().setSelectedPhotoID(std::nullopt);
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_FALSE(store().metadata());
    EXPECT_EQ(statusLine(), before);
}
