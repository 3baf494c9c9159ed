#include "details/PhotoInspector.h"
#include "duplicates/DuplicateBrowserView.h"
#include "grid/CatalogErrorView.h"
#include "grid/PhotoGridLayout.h"
#include "grid/PhotoGridView.h"
#include "grid/PhotosPane.h"
#include "grid/PhotosWelcomeView.h"
#include "kit/AlertTitleWidth.h"
#include "kit/AppearanceController.h"
#include "kit/ClassicPalette.h"
#include "kit/ElidedLineLabel.h"
#include "kit/NameAutocomplete.h"
#include "kit/NameCompletion.h"
#include "kit/PhotoKeyboard.h"
#include "mainwindow/GearMenu.h"
#include "mainwindow/GroupedActionFlow.h"
#include "mainwindow/HeadingFilter.h"
#include "mainwindow/HeadingPanel.h"
#include "mainwindow/HeadingToolbar.h"
#include "mainwindow/MainWindowContent.h"
#include "mainwindow/OverflowMenu.h"
#include "mainwindow/PhotoSortButtons.h"
#include "mainwindow/SheetHost.h"
#include "mainwindow/StatusBar.h"
#include "mainwindow/TopBar.h"
#include "sidebar/FolderGroupEditor.h"
#include "sidebar/SidebarList.h"
#include "sidebar/SidebarView.h"
#include "sidebar/YearStrip.h"
#include "support/CatalogFixtures.h"
#include "support/QtPrinters.h"
#include "support/ShownButtons.h"
#include "support/StoreFixture.h"
#include "support/TestImages.h"
#include "support/WidgetTestApplication.h"
#include "viewer/FaceDrawingOverlay.h"
#include "viewer/FaceNameEditor.h"
#include "viewer/ManualFaceEditor.h"
#include "viewer/PhotoCanvas.h"
#include "viewer/PhotoPreviewView.h"
#include "viewer/SlideshowWindowPresenter.h"
#include "window/MainWindowController.h"
#include "window/StatusBarRules.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStyleFactory>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <algorithm>
#include <limits>
#include <string_view>

namespace {

class MainWindowWidgetTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeContent(true);
    }
    // A fresh window content; with `recordActions` the menu's photo commands are only recorded,
    // otherwise the grid carries them out.
    void makeContent(bool recordActions)
    {
        content.reset();
        WindowServices services;
        services.cancelPhotoCopy = [this] { ++cancelledCopies; };
        content = std::make_unique<MainWindowContent>(store(), suite(QStringLiteral("standard")),
                                                      suite(QStringLiteral("run")), services);
        if (recordActions)
            content->controller().photos().setPhotoActionPerformer(
                [this](KestrelaMenuAction action, const QStringList &ids) {
                    performed.append({action, ids});
                });
        content->resize(1200, 820);
    }
    void TearDown() override
    {
        content.reset();
        QApplication::processEvents();
    }
    // Chooses a menu photo command on the second photo while the viewer sheet shows it, then closes
    // the viewer as the command does.
    void chooseWhileTheViewerIsOpen(KestrelaMenuAction action)
    {
        store().setData(catalog());
        view().setPreview(PhotoSelection{catalog().photos[1]});
        ASSERT_TRUE(content->sheets()->openSheet(WindowSheets::Sheet::preview));
        store().setMenuPhotoIDs({QStringLiteral("p2")});
        content->controller().dispatcher().dispatch(action);
        EXPECT_FALSE(content->sheets()->openSheet(WindowSheets::Sheet::preview));
    }
    SettingsSuite suite(const QString &name)
    {
        return std::move(*SettingsSuite::open(name, m_settings.path()));
    }
    ContentView &view() { return content->controller().view(); }
    static Catalog catalog()
    {
        using namespace fixture;
        Catalog catalog = Catalog::empty();
        catalog.roots = {Root{.id = text("r1"), .path = text("/photos/Отпуск"), .online = true}};
        catalog.photos = {photo("p1", "a.jpg"), photo("p2", "b.jpg")};
        return catalog;
    }

    std::unique_ptr<MainWindowContent> content;
    int cancelledCopies = 0;
    QList<std::pair<KestrelaMenuAction, QStringList>> performed;

private:
    QTemporaryDir m_settings;
};

namespace {

// The colour a drawn symbol is painted in: that of its most opaque pixel.
QColor symbolInk(const QImage &picture)
{
    QColor ink;
    const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            if (const QColor colour = pixels.pixelColor(x, y); !ink.isValid() || colour.alpha() > ink.alpha())
                ink = colour;
    return ink;
}

bool sameRgb(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
           std::abs(a.blue() - b.blue()) <= 8;
}

} // namespace

// Switching the appearance in the settings repaints every symbol the window draws itself in the new
// palette's colours at once, light to dark and back; a symbol painted once, or one appearance behind,
// keeps the old colours (near black on dark grey, pale on light).
TEST_F(MainWindowWidgetTest, DrawnSymbolsFollowTheAppearanceAtOnceBothWays)
{
    const QString startStyle = QApplication::style()->name();
    const QPalette startPalette = QApplication::palette();
    {
        AppearanceController appearance([] { return std::optional<DesktopColorScheme>(); });
        store().setData(catalog());
        view().setShowInspector(true);
        view().setSelectedPhotoID(QStringLiteral("p1"));
        content->show();
        QApplication::processEvents();
        TopBar *top = content->topBar();
        QPushButton *slideshow = content->heading()->button(HeadingToolbar::slideshowText);
        ASSERT_TRUE(slideshow);
        auto *pin = content->heading()->findChild<QLabel *>(QStringLiteral("placeSymbol"));
        ASSERT_TRUE(pin);
        auto *info = content->inspector()->findChild<QLabel *>(QStringLiteral("Сведения"));
        auto *close = content->inspector()->findChild<QToolButton *>(QStringLiteral("Закрыть сведения"));
        ASSERT_TRUE(info && close);
        QDialog drawnFaceSheet;
        const ManualFaceEditor *drawnFace = new ManualFaceEditor(store(), store().data().photos.first(),
                                                                 {0.1, 0.1, 0.2, 0.2}, drawnFaceSheet);
        for (const KestrelaAppearance scheme :
             {KestrelaAppearance::light, KestrelaAppearance::dark, KestrelaAppearance::light}) {
            appearance.apply(scheme);
            QApplication::processEvents();
            const bool dark = scheme == KestrelaAppearance::dark;
            const QPalette palette = ClassicPalette::applicationPalette(dark);
            const struct
            {
                const char *what;
                QImage picture;
                QColor expected;
            } symbols[] = {
                {"gear", top->gearMenu()->icon().pixmap(23).toImage(), palette.color(QPalette::WindowText)},
                {"magnifier", top->searchSymbol()->icon().pixmap(16).toImage(),
                 palette.color(QPalette::PlaceholderText)},
                {"inspector toggle", top->inspectorButton()->icon().pixmap(23).toImage(),
                 ClassicPalette(dark).accent()},
                {"slideshow", slideshow->icon().pixmap(HeadingPanel::symbolSize).toImage(),
                 palette.color(QPalette::ButtonText)},
                {"place pin", pin->pixmap().toImage(), palette.color(QPalette::WindowText)},
                {"inspector's mark", info->pixmap().toImage(), palette.color(QPalette::WindowText)},
                {"inspector's close", close->icon().pixmap(16).toImage(),
                 palette.color(QPalette::WindowText)},
                {"drawn face's name menu", drawnFace->chooseButton()->icon().pixmap(18).toImage(),
                 palette.color(QPalette::ButtonText)},
            };
            for (const auto &symbol : symbols)
                EXPECT_TRUE(sameRgb(symbolInk(symbol.picture), symbol.expected))
                    << symbol.what << (dark ? " dark: " : " light: ")
                    << symbolInk(symbol.picture).name().toStdString() << " for "
                    << symbol.expected.name().toStdString();
        }
    }
    QApplication::setStyle(QStyleFactory::create(startStyle));
    QApplication::setPalette(startPalette);
}

TEST_F(MainWindowWidgetTest, StatusBarFollowsTheStoreWithoutRebuilding)
{
    StatusBar *bar = content->statusBar();
    QLabel *status = bar->statusLabel();
    EXPECT_FALSE(bar->stopButton()->isVisibleTo(bar));

    store().setBusy(true);
    EXPECT_TRUE(bar->stopButton()->isVisibleTo(bar));
    EXPECT_TRUE(bar->spinner()->isVisibleTo(bar));
    EXPECT_FALSE(bar->progressBar()->isVisibleTo(bar));

    store().setProgressFraction(0.427);
    EXPECT_TRUE(bar->progressBar()->isVisibleTo(bar));
    EXPECT_EQ(bar->percentLabel()->text(), QStringLiteral("42%"));
    // Work just begun shows on the bar, as drawn, not only in its percentage.
    store().setProgressFraction(0);
    ASSERT_TRUE(bar->progressBar()->isVisibleTo(bar));
    const QImage empty = bar->progressBar()->grab().toImage();
    const auto filled = [&] {
        const QImage drawn = bar->progressBar()->grab().toImage();
        int pixels = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                pixels += drawn.pixel(x, y) != empty.pixel(x, y);
        return pixels;
    };
    for (const double begun : {0.01, 0.03, 0.07}) {
        store().setProgressFraction(begun);
        EXPECT_GT(filled(), 3 * bar->progressBar()->height()) << "no bar at " << begun;
    }
    store().setProgressFraction(0.427);
    store().setProgressFraction(std::numeric_limits<double>::infinity());
    EXPECT_TRUE(bar->spinner()->isVisibleTo(bar)) << "a fraction that is not finite is shown as unknown";
    EXPECT_FALSE(bar->percentLabel()->isVisibleTo(bar));

    store().setStatus(QStringLiteral("Сканирую: 12 из 40"));
    EXPECT_EQ(bar->statusLabel()->fullText(), QStringLiteral("Сканирую: 12 из 40"));
    EXPECT_EQ(bar->statusLabel(), status) << "the same label, updated in place";

    store().setRestoringCopy(true);
    store().setRestoreCanCancel(false);
    EXPECT_FALSE(bar->stopButton()->isEnabled());
    EXPECT_FALSE(bar->spinner()->isVisibleTo(bar)) << "the backup strip shows the progress";
    store().setRestoreCanCancel(true);
    store().setCopyingPhotos(true);
    QTest::mouseClick(bar->stopButton(), Qt::LeftButton);
    EXPECT_EQ(cancelledCopies, 1);
}

// A status longer than the strip's two lines is cut at its end, whole in its tooltip: neither the strip
// nor the window grows with it, a file it names stays in sight, and at the window's un-maximised size
// a check's counts are read whole before the files it names.
TEST_F(MainWindowWidgetTest, ALongStatusKeepsTheWindowsHeight)
{
    QFont font = content->font();
    font.setPixelSize(16);
    content->setFont(font);
    store().setData(catalog());
    content->resize(1044, 739);
    content->show();
    QApplication::processEvents();
    StatusBar *bar = content->statusBar();
    store().setStatus(QStringLiteral("Готово"));
    QApplication::processEvents();
    const int windowHeight = content->height();
    const int barHeight = bar->height();
    const int gridHeight = content->photosPane()->grid()->height();

    QString longStatus = QStringLiteral("Проверка папок: ");
    for (int i = 0; i < 30; ++i)
        longStatus += QStringLiteral("найдено новых фотографий в папке Отпуск %1; ").arg(i);
    store().setStatus(longStatus);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(content->height(), windowHeight);
    EXPECT_EQ(bar->height(), barHeight);
    EXPECT_EQ(content->photosPane()->grid()->height(), gridHeight);
    EXPECT_EQ(bar->statusLabel()->fullText(), longStatus);
    QTextDocument tip;
    tip.setHtml(bar->statusLabel()->toolTip());
    EXPECT_EQ(tip.toPlainText(), longStatus) << "the cut text is whole in the tooltip";
    EXPECT_TRUE(bar->statusLabel()->text().endsWith(QChar(0x2026)));

    // A status that names an unreadable file keeps the file's name in sight: its folders go first.
    const QString unreadable =
        QStringLiteral("Проверка файлов завершена. Изменений нет. "
                       "Не удалось прочитать: 1 файл — «/home/anna/Архив семьи/2019 Лето на даче у бабушки в "
                       "деревне/Плёнка/повреждённый снимок.jpg».");
    store().setStatus(unreadable);
    QApplication::processEvents();
    EXPECT_EQ(bar->height(), barHeight);
    const QString shown = bar->statusLabel()->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("повреждённый снимок.jpg»."))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Проверка файлов завершена."))) << shown.toStdString();
    for (const QString &line : shown.split(u'\n'))
        EXPECT_LE(bar->statusLabel()->fontMetrics().horizontalAdvance(line), bar->statusLabel()->width());
    tip.setHtml(bar->statusLabel()->toolTip());
    EXPECT_EQ(tip.toPlainText(), unreadable);

    // A check that found a new photo with a face, as the face pass ends it.
    const QString counts =
        QStringLiteral("Проверка файлов завершена. Новых: 1, не найдено: 2. Найдено лиц: 1 на "
                       "фотографиях: 1. Не удалось прочитать: 2 файла");
    const QString folder =
        QStringLiteral("/home/anna/Архив семьи/2019 Лето на даче у бабушки в деревне/Плёнка/");
    const QString combined = counts + QStringLiteral(" — «%1broken.jpg», «%1пустой.jpg».").arg(folder);
    store().setStatus(combined);
    QApplication::processEvents();
    EXPECT_EQ(bar->height(), barHeight);
    EXPECT_TRUE(bar->statusLabel()->text().replace(u'\n', u' ').startsWith(counts))
        << bar->statusLabel()->text().toStdString();

    store().setStatus(QStringLiteral("Готово"));
    QApplication::processEvents();
    EXPECT_EQ(bar->statusLabel()->text(), QStringLiteral("Готово"));
    EXPECT_TRUE(bar->statusLabel()->toolTip().isEmpty());
}

TEST_F(MainWindowWidgetTest, SizeSliderWritesTheSizeAndHidesForInlinePreview)
{
    StatusBar *bar = content->statusBar();
    bar->sizeSlider()->setValue(230 * StatusBar::sliderScale);
    EXPECT_EQ(view().size(), 230);
    view().setSize(150);
    EXPECT_EQ(bar->sizeSlider()->value(), 150 * StatusBar::sliderScale);
    // A drag moves through the sizes between whole points.
    bar->sizeSlider()->setValue(150 * StatusBar::sliderScale + 37);
    EXPECT_DOUBLE_EQ(view().size(), 150.37);
    view().setInlinePreview(PhotoSelection{fixture::photo("p1", "a.jpg")});
    EXPECT_FALSE(bar->sizeSlider()->isVisibleTo(bar));
    EXPECT_FALSE(bar->sizeLabel()->isVisibleTo(bar));
    view().setInlinePreview(std::nullopt);
    EXPECT_TRUE(bar->sizeSlider()->isVisibleTo(bar));
}

TEST_F(MainWindowWidgetTest, TheCentreShowsWelcomeGridOrLargePhotoUnderTheHeadingAsTheStateSays)
{
    content->show();
    PhotosPane *pane = content->photosPane();
    ASSERT_TRUE(pane);
    // No photo yet, also with folders whose first scan runs: the heading stands over the welcome view.
    EXPECT_TRUE(pane->welcome()->isVisible());
    EXPECT_TRUE(content->heading()->isVisible());
    Catalog folders = catalog();
    folders.photos.clear();
    store().setData(folders);
    EXPECT_TRUE(pane->welcome()->isVisible());
    EXPECT_TRUE(content->heading()->isVisible());
    EXPECT_GT(pane->welcome()->y() + content->photosPane()->y(), content->heading()->y());
    view().setTab(ContentView::peopleTab);
    EXPECT_TRUE(pane->welcome()->isVisible()) << "the welcome view in both sections";
    EXPECT_TRUE(content->heading()->isVisible());
    view().setTab(ContentView::photosTab);

    store().setData(catalog());
    EXPECT_TRUE(content->heading()->isVisible());
    EXPECT_TRUE(pane->grid()->isVisible());
    EXPECT_EQ(pane->grid()->photos().size(), 2);

    view().setInlinePreview(PhotoSelection{store().data().photos.first()});
    EXPECT_FALSE(content->heading()->isVisible());
    EXPECT_FALSE(pane->grid()->isVisible());
    ASSERT_TRUE(pane->viewer());
    EXPECT_TRUE(pane->viewer()->isVisible());

    view().setInlinePreview(std::nullopt);
    view().setTab(ContentView::peopleTab);
    EXPECT_TRUE(content->heading()->isVisible());
    EXPECT_FALSE(pane->isVisible());
}

// The inline viewer opens where the heading stood. What the window shows there must be the viewer's
// alone: an area that paints itself opaquely yet lays a translucent ground would let the screen's
// last frame there, the heading, show through. The window is drawn twice over different old frames.
TEST_F(MainWindowWidgetTest, TheInlineViewerShowsNothingOfWhatStoodThereBefore)
{
    store().setData(catalog());
    content->resize(1200, 820);
    content->show();
    view().setInlinePreview(PhotoSelection{catalog().photos[0]});
    QWidget *viewer = content->photosPane()->viewer();
    ASSERT_TRUE(viewer);
    QApplication::processEvents();
    const QRect area(viewer->mapTo(content.get(), QPoint(0, 0)), viewer->size());
    const auto drawnOver = [&](const QColor &before) {
        QImage frame(area.size(), QImage::Format_ARGB32_Premultiplied);
        frame.fill(before);
        content->render(&frame, QPoint(), QRegion(area));
        return frame;
    };
    const QImage overWhite = drawnOver(Qt::white);
    const QImage overBlack = drawnOver(Qt::black);
    EXPECT_TRUE(overWhite == overBlack) << "the frame before shows through the viewer";
}

TEST_F(MainWindowWidgetTest, ThePhotoViewerOpensInlineAndAsASheetAndPlaysSlideshows)
{
    store().setData(catalog());
    content->show();
    EXPECT_TRUE(dynamic_cast<SlideshowWindowPresenter *>(view().shares().slideshow.get()));

    view().setInlinePreview(PhotoSelection{catalog().photos[0]});
    auto *inlineViewer = qobject_cast<PhotoPreviewView *>(content->photosPane()->viewer());
    ASSERT_TRUE(inlineViewer);
    EXPECT_TRUE(inlineViewer->model().isInline());
    EXPECT_TRUE(inlineViewer->model().handleKey(Qt::Key_Right, {}));
    // The window follows the photo the viewer steps to.
    EXPECT_EQ(view().selectedPhotoID(), QStringLiteral("p2"));
    EXPECT_TRUE(inlineViewer->model().handleKey(Qt::Key_Escape, {}));
    EXPECT_FALSE(view().inlinePreview());

    view().setPreview(PhotoSelection{catalog().photos[1]});
    QDialog *sheet = content->sheets()->openSheet(WindowSheets::Sheet::preview);
    ASSERT_TRUE(sheet);
    auto *sheetViewer = sheet->findChild<PhotoPreviewView *>();
    ASSERT_TRUE(sheetViewer);
    EXPECT_FALSE(sheetViewer->model().isInline());
    // Its designed height; narrower, as the test's screen is.
    EXPECT_EQ(sheet->height(), PhotoPreviewView::sheetSize.height());
    EXPECT_LE(sheet->width(), PhotoPreviewView::sheetSize.width());
    qobject_cast<QPushButton *>(sheetViewer->control(QStringLiteral("Закрыть")))->click();
    EXPECT_FALSE(view().preview());
}

// "Переименовать…" in the viewer sheet opens the rename sheet over the viewer, not over the blocked
// main window; Escape closes it and the viewer has the keyboard again.
TEST_F(MainWindowWidgetTest, TheViewerSheetPresentsItsRenameSheetAndTakesTheKeysBackAfterIt)
{
    // A photo whose file and folder are there (the store checks that its folder is online), so it can
    // be renamed.
    QTemporaryDir folder;
    Catalog shown = catalog();
    shown.roots[0].path = folder.path();
    shown.photos[1].path = QDir(folder.path()).filePath(QStringLiteral("b.jpg"));
    ASSERT_TRUE(
        TestImages::writeFile(shown.photos[1].path, TestImages::jpeg(TestImages::quadrantPicture(60, 40))));
    store().setData(shown);
    content->show();
    view().setPreview(PhotoSelection{shown.photos[1]});
    QDialog *sheet = content->sheets()->openSheet(WindowSheets::Sheet::preview);
    ASSERT_TRUE(sheet);
    QApplication::setActiveWindow(sheet);
    auto *viewer = sheet->findChild<PhotoPreviewView *>();
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(waitUntil([&] { return viewer->model().originalAvailable(); }));
    ASSERT_TRUE(waitUntil([&] { return viewer->keyboard()->keyView()->hasFocus(); }));
    auto *rename = qobject_cast<QPushButton *>(viewer->control(QStringLiteral("Переименовать…")));
    ASSERT_TRUE(rename);
    // Enabled once the folder check and the original's load have both ended.
    ASSERT_TRUE(waitUntil([&] { return rename->isEnabled(); }));
    rename->click();

    auto *renameSheet = viewer->findChild<QDialog *>(QStringLiteral("renameSheet"));
    ASSERT_TRUE(renameSheet && renameSheet->isVisible());
    EXPECT_EQ(renameSheet->parentWidget(), viewer);
    EXPECT_FALSE(view().renamePhoto());
    auto *field = renameSheet->findChild<QLineEdit *>();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("b.jpg"));
    QApplication::setActiveWindow(renameSheet);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(renameSheet->isVisible());
    EXPECT_FALSE(viewer->model().showRename());
    EXPECT_TRUE(waitUntil([&] { return viewer->keyboard()->keyView()->hasFocus(); }));
    EXPECT_TRUE(viewer->model().keyboardEnabled());
}

TEST_F(MainWindowWidgetTest, TheInspectorsAddFaceStartsDrawingInTheInlineViewerAtOnce)
{
    store().setData(catalog());
    content->show();
    ASSERT_TRUE(waitIdle());
    store().setData(catalog());
    view().setSelectedPhotoID(QStringLiteral("p1"));
    view().setInlinePreview(PhotoSelection{catalog().photos[0]});
    auto *viewer = qobject_cast<PhotoPreviewView *>(content->photosPane()->viewer());
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(content.get()));
    QApplication::processEvents();
    auto *drawingLayer = viewer->canvas()->findChild<FaceDrawingOverlay *>();
    ASSERT_TRUE(drawingLayer);
    EXPECT_FALSE(drawingLayer->isVisible());
    const auto addFaceButton = [&](const QString &title) -> QPushButton * {
        for (auto *button : content->inspector()->findChildren<QPushButton *>())
            if (button->text() == title && button->isVisible())
                return button;
        return nullptr;
    };
    QPushButton *addFace = addFaceButton(QStringLiteral("Добавить лицо"));
    ASSERT_TRUE(addFace);
    addFace->click();
    // Nothing else happens in the store or the window: the viewer follows the flag alone.
    EXPECT_TRUE(drawingLayer->isVisible());
    QApplication::processEvents();
    addFaceButton(QStringLiteral("Отменить выделение"))->click();
    EXPECT_FALSE(drawingLayer->isVisible());
}

// Every visible text and button of the heading is as tall as its text needs: the pane below gives way.
TEST_F(MainWindowWidgetTest, HeadingKeepsItsFullHeightAtUsualWindowSizes)
{
    // The window's own font, larger than the desktop's.
    QFont font = content->font();
    font.setPixelSize(16);
    content->setFont(font);
    store().setData(catalog());
    view().setCheckedPhotos({QStringLiteral("p1")});
    for (const QSize size : {QSize(1200, 800), QSize(1200, 820), QSize(1600, 1000)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        content->resize(size);
        content->show();
        QApplication::processEvents();
        HeadingPanel *heading = content->heading();
        ASSERT_TRUE(heading->isVisible());
        EXPECT_GE(heading->height(), heading->heightForWidth(heading->width()));
        for (QWidget *child : heading->findChildren<QWidget *>()) {
            if (!child->isVisible() || !(qobject_cast<QLabel *>(child) || qobject_cast<QPushButton *>(child)))
                continue;
            const int needed = child->hasHeightForWidth() ? child->heightForWidth(child->width())
                                                          : child->sizeHint().height();
            EXPECT_GE(child->height(), needed) << child->metaObject()->className() << " "
                                               << child->property("text").toString().toStdString();
        }
        EXPECT_GT(content->photosPane()->grid()->height(), 0);
    }
}

// The sidebar and the inspector keep their ideal widths; the centre column takes what the window adds.
TEST_F(MainWindowWidgetTest, ColumnsTakeTheirDesignedWidths)
{
    store().setData(catalog());
    content->show();
    for (const int width : {1200, 1600, 2000, 1200}) {
        SCOPED_TRACE(width);
        content->resize(width, 820);
        QApplication::processEvents();
        const QList<int> outer = content->splitter()->sizes();
        const QList<int> inner = content->innerSplitter()->sizes();
        ASSERT_EQ(inner.size(), 2);
        EXPECT_EQ(outer[0], MainWindowContent::sidebarIdealWidth);
        EXPECT_EQ(inner[1], MainWindowContent::inspectorIdealWidth);
        EXPECT_GE(inner[0], width - MainWindowContent::sidebarIdealWidth -
                                MainWindowContent::inspectorIdealWidth -
                                2 * content->splitter()->handleWidth());
    }
    // At the window's minimum width every column keeps at least its minimum.
    content->resize(ContentView::minimumWindowSize);
    QApplication::processEvents();
    EXPECT_GE(content->splitter()->sizes()[0], MainWindowContent::sidebarMinimumWidth);
    EXPECT_GE(content->innerSplitter()->sizes()[0], MainWindowContent::centreMinimumWidth);
    EXPECT_GE(content->innerSplitter()->sizes()[1], MainWindowContent::inspectorMinimumWidth);

    // Shown again, the inspector comes back at its ideal width.
    content->resize(1200, 820);
    view().setShowInspector(false);
    view().setShowInspector(true);
    QApplication::processEvents();
    EXPECT_EQ(content->innerSplitter()->sizes()[1], MainWindowContent::inspectorIdealWidth);
}

// With the window's larger font the top bar and the heading need more than the designed minimum widths;
// the window and the centre column then keep that much, so no control is drawn over another or cut.
TEST_F(MainWindowWidgetTest, MinimumWidthKeepsTheTopBarsControlsApart)
{
    store().setData(catalog());
    for (const int pixels : {12, 16, 22}) {
        SCOPED_TRACE(pixels);
        QFont font = content->font();
        font.setPixelSize(pixels);
        content->setFont(font);
        content->show();
        QApplication::processEvents();
        EXPECT_GE(content->minimumWidth(), ContentView::minimumWindowSize.width());
        EXPECT_GE(content->minimumWidth(), content->topBar()->minimumSizeHint().width());
        // Taller only by what the heading's wrapped rows need at this width.
        EXPECT_GE(content->minimumHeight(), ContentView::minimumWindowSize.height());
        // At the smallest width the heading's rows are not cut and the side columns keep their minimum.
        content->resize(content->minimumSize());
        QApplication::processEvents();
        EXPECT_GE(content->heading()->width(), content->heading()->minimumSizeHint().width());
        EXPECT_GE(content->splitter()->sizes()[0], MainWindowContent::sidebarMinimumWidth);
        EXPECT_GE(content->innerSplitter()->sizes()[1], MainWindowContent::inspectorMinimumWidth);
    }
    // A small font leaves the designed minimum.
    QFont font = content->font();
    font.setPixelSize(8);
    content->setFont(font);
    QApplication::processEvents();
    EXPECT_EQ(content->minimumWidth(), ContentView::minimumWindowSize.width());
}

// The selection bar wraps to a second row while photos are ticked; once they are cleared the heading
// gives that height back instead of spreading it as empty space between its rows.
TEST_F(MainWindowWidgetTest, HeadingShrinksBackWhenItsRowsUnwrap)
{
    Catalog people = catalog();
    people.people = {fixture::person("h1", "Анна Владимировна Константинопольская"),
                     fixture::person("h2", "Борис Александрович Преображенский")};
    store().setData(people);
    // Narrow, and high enough that the rows wrap rather than wait in the menu.
    content->resize(ContentView::minimumWindowSize.width(), 1000);
    content->show();
    QApplication::processEvents();
    const int unticked = content->heading()->minimumHeight();

    // The joint people's names wrap onto lines of their own.
    view().setJointPeople({QStringLiteral("h1"), QStringLiteral("h2")});
    for (int pass = 0; pass < 5; ++pass)
        QApplication::processEvents();
    ASSERT_GT(content->heading()->minimumHeight(), unticked) << "the names should wrap here";

    view().setJointPeople({});
    // The rows are relaid from the event loop, with no timer involved.
    for (int pass = 0; pass < 5; ++pass)
        QApplication::processEvents();
    EXPECT_EQ(content->heading()->minimumHeight(), unticked);
    EXPECT_EQ(content->heading()->height(), unticked);
}

TEST_F(MainWindowWidgetTest, InspectorColumnExistsOnlyWhileShown)
{
    ASSERT_TRUE(content->inspector());
    EXPECT_EQ(content->innerSplitter()->count(), 2);
    view().setShowInspector(false);
    EXPECT_EQ(content->inspector(), nullptr);
    EXPECT_EQ(content->innerSplitter()->count(), 1);
    view().setShowInspector(true);
    EXPECT_EQ(content->innerSplitter()->count(), 2);
}

TEST_F(MainWindowWidgetTest, SearchFieldEditsAndSubmits)
{
    store().setData(catalog());
    QLineEdit *field = content->topBar()->searchField();
    EXPECT_EQ(field->objectName(), QStringLiteral("archive-search"));
    QTest::keyClicks(field, QStringLiteral("b.jpg"));
    EXPECT_EQ(view().search(), QStringLiteral("b.jpg"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(view().selectedPhotoID(), QStringLiteral("p2"));
    view().setSearch(QString());
    EXPECT_EQ(field->text(), QString());

    store().setBusy(true);
    EXPECT_FALSE(content->topBar()->addFoldersButton()->isEnabled());
    EXPECT_TRUE(field->isEnabled());
}

TEST_F(MainWindowWidgetTest, SheetsOpenFromTheirFieldAndClosingClearsIt)
{
    SheetHost *sheets = content->sheets();
    view().setShowDuplicates(true);
    QDialog *dialog = sheets->openSheet(WindowSheets::Sheet::duplicates);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    dialog->reject();
    EXPECT_FALSE(view().showDuplicates());
    EXPECT_FALSE(sheets->openSheet(WindowSheets::Sheet::duplicates));

    // A new draft replaces the open sheet; clearing the field closes it.
    view().setAlbumDraft(AlbumDraft::make(std::nullopt, {QStringLiteral("p1")}));
    QPointer<QDialog> first = sheets->openSheet(WindowSheets::Sheet::albumEditor);
    view().setAlbumDraft(AlbumDraft::make(std::nullopt, {QStringLiteral("p2")}));
    QDialog *second = sheets->openSheet(WindowSheets::Sheet::albumEditor);
    EXPECT_NE(second, first.data());
    view().setAlbumDraft(std::nullopt);
    EXPECT_FALSE(sheets->openSheet(WindowSheets::Sheet::albumEditor));
}

TEST_F(MainWindowWidgetTest, SidebarYearStripAndCollectionSheetsAreTheSidebarPane)
{
    store().setData(catalog());
    content->show();
    ASSERT_TRUE(content->sidebar());
    EXPECT_EQ(content->sidebar()->navigationList()->rows().size(), 5);
    view().setShowYears(true);
    auto *strip = content->heading()->findChild<YearStrip *>();
    ASSERT_TRUE(strip);
    EXPECT_TRUE(strip->isVisible());
    ASSERT_TRUE(waitPoolResults());
    EXPECT_FALSE(strip->buttons().isEmpty());

    view().setGroupDraft(FolderGroupDraft());
    QDialog *sheet = content->sheets()->openSheet(WindowSheets::Sheet::folderGroupEditor);
    ASSERT_TRUE(sheet);
    auto *editor = sheet->findChild<FolderGroupEditor *>();
    ASSERT_TRUE(editor);
    QTest::keyClick(editor->nameField(), Qt::Key_Escape);
    EXPECT_FALSE(view().groupDraft());
    EXPECT_FALSE(content->sheets()->openSheet(WindowSheets::Sheet::folderGroupEditor));
}

TEST_F(MainWindowWidgetTest, TheFindersViewerStepsThroughTheGroupAndGivesTheMenusPhotoListBack)
{
    store().setData(catalog());
    const auto member = [](const char *id) { return DuplicateMember{.id = QString::fromUtf8(id)}; };
    store().setDuplicateReport(
        DuplicateReport{.groups = {DuplicateGroup{
                            QStringLiteral("g"), QStringLiteral("exact"), {member("p1"), member("p2")}}},
                        .level = QStringLiteral("exact"),
                        .created = QStringLiteral("сегодня")});
    content->show();
    view().setShowDuplicates(true);
    QDialog *finderSheet = content->sheets()->openSheet(WindowSheets::Sheet::duplicates);
    ASSERT_TRUE(finderSheet);
    EXPECT_EQ(finderSheet->height(), DuplicateBrowserView::sheetSize.height());
    EXPECT_LE(finderSheet->width(), DuplicateBrowserView::sheetSize.width());
    auto *finder = finderSheet->findChild<DuplicateBrowserView *>();
    ASSERT_TRUE(finder);
    const QStringList before = {QStringLiteral("p1"), QStringLiteral("p2")};
    store().setMenuPhotoIDs(before);

    finder->finder().openLarge(member("p2"));
    ASSERT_TRUE(finder->previewSheet());
    auto *viewer = finder->previewSheet()->findChild<PhotoPreviewView *>();
    ASSERT_TRUE(viewer);
    EXPECT_FALSE(viewer->model().isInline());
    ASSERT_TRUE(waitUntil([&] { return store().menuPhotoIDs() == QStringList{QStringLiteral("p2")}; }));
    EXPECT_TRUE(viewer->model().handleKey(Qt::Key_Left, {}));
    EXPECT_EQ(store().menuPhotoIDs(), QStringList{QStringLiteral("p1")});

    qobject_cast<QPushButton *>(viewer->control(QStringLiteral("Закрыть")))->click();
    QPointer<PhotoPreviewView> closing = viewer;
    // The closed sheet goes with the next deferred deletion, the viewer with it.
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !closing && !finder->finder().preview();
    }));
    EXPECT_EQ(store().menuPhotoIDs(), before);
    // The window's own viewer state was never touched.
    EXPECT_FALSE(view().preview());
    EXPECT_TRUE(view().showDuplicates());
}

TEST_F(MainWindowWidgetTest, PhotoCommandRunsAfterTheViewerSheetHasGone)
{
    chooseWhileTheViewerIsOpen(KestrelaMenuAction::rotateClockwise);
    ASSERT_EQ(performed.size(), 1);
    EXPECT_EQ(performed.first().second, QStringList{QStringLiteral("p2")});
    EXPECT_FALSE(view().pendingPhotoAction());
}

TEST_F(MainWindowWidgetTest, ConfirmationButtonsSendOrCancel)
{
    store().setData(catalog());
    view().setSelectedRoot(QStringLiteral("r1"));
    view().setArchiveRoot(catalog().roots.first());
    QMessageBox *box = content->sheets()->openConfirmation(WindowDialogs::Confirmation::archiveRoot);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("Убрать папку из программы?"));
    EXPECT_EQ(box->escapeButton(), box->buttons().constLast());
    EXPECT_EQ(static_cast<QPushButton *>(box->escapeButton())->text(), QStringLiteral("Отмена"));
    box->escapeButton()->click();
    EXPECT_FALSE(view().archiveRoot());
    EXPECT_EQ(view().selectedRoot(), QStringLiteral("r1"));

    view().setArchiveRoot(catalog().roots.first());
    box = content->sheets()->openConfirmation(WindowDialogs::Confirmation::archiveRoot);
    ASSERT_TRUE(box);
    box->defaultButton()->click();
    EXPECT_FALSE(view().archiveRoot());
    EXPECT_FALSE(view().selectedRoot());
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(backend.runs().size(), 1);
    EXPECT_EQ(backend.runs().first().arguments,
              (QStringList{QStringLiteral("archive-root"), QStringLiteral("r1")}));
}

TEST_F(MainWindowWidgetTest, ErrorAlertComesWhenTheMergeSheetCloses)
{
    view().setShowMergePeople(true);
    store().setError(QStringLiteral("Нет доступа к папке"));
    EXPECT_FALSE(content->sheets()->errorAlert());
    content->sheets()->openSheet(WindowSheets::Sheet::mergePeople)->reject();
    QMessageBox *alert = content->sheets()->errorAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("Не удалось завершить"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("Нет доступа к папке"));
    alert->escapeButton()->click();
    EXPECT_FALSE(store().error());
    EXPECT_FALSE(content->sheets()->errorAlert());
}

// A failure of many files (one line each) and a line far too long for one row: the alert shows a few
// lines and keeps the whole text in its details, and stays on a small screen with its button, the
// details open or not.
TEST_F(MainWindowWidgetTest, AnErrorOfManyLinesGivesAnAlertThatFitsASmallScreen)
{
    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines.append(
            QStringLiteral("Лето/IMG_%1.JPG: На диске недостаточно места.").arg(i, 4, 10, QLatin1Char('0')));
    lines.insert(2, QString(3000, QLatin1Char('x')));
    const QString error = lines.join(QLatin1Char('\n'));
    store().setError(error);
    QMessageBox *alert = content->sheets()->errorAlert();
    ASSERT_TRUE(alert);
    ASSERT_TRUE(waitUntil([&] { return alert->isVisible(); }));
    EXPECT_TRUE(alert->informativeText().endsWith(QStringLiteral("\n…и ещё 196")));
    EXPECT_EQ(alert->detailedText(), error);

    // A netbook's 1024 × 600, or the test's screen if that is smaller.
    const QRect screen = alert->screen()->availableGeometry().intersected(QRect(0, 0, 1024, 600));
    QAbstractButton *details = nullptr;
    for (QAbstractButton *button : alert->buttons())
        if (alert->buttonRole(button) == QMessageBox::ActionRole)
            details = button;
    ASSERT_TRUE(details);
    for (const bool detailsShown : {false, true}) {
        SCOPED_TRACE(detailsShown);
        if (detailsShown)
            details->click();
        QCoreApplication::processEvents();
        EXPECT_LE(alert->sizeHint().height(), screen.height());
        EXPECT_LE(alert->height(), screen.height());
        EXPECT_LE(alert->width(), screen.width());
        const QRect button(alert->escapeButton()->mapTo(alert, QPoint(0, 0)), alert->escapeButton()->size());
        EXPECT_TRUE(alert->rect().contains(button)) << button.y() << " in " << alert->height();
        // The long line wraps inside the alert instead of running past its edge.
        const auto *message = alert->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_TRUE(message);
        EXPECT_LE(message->minimumSizeHint().width(), message->width());
    }
    alert->escapeButton()->click();
    EXPECT_FALSE(store().error());
}

TEST_F(MainWindowWidgetTest, AnErrorWhileTheRenameSheetIsOpenComesOverThatSheetWithItsTitleWhole)
{
    view().setRenamePhoto(fixture::photo("p1", "a.jpg"));
    QDialog *rename = content->sheets()->openSheet(WindowSheets::Sheet::renamePhoto);
    ASSERT_TRUE(rename && rename->isVisible());
    store().setError(QStringLiteral("Файл с таким именем уже есть"));
    QMessageBox *alert = content->sheets()->errorAlert();
    ASSERT_TRUE(alert);
    // Closing the alert hands the keys back to its parent: the sheet the user was typing in.
    EXPECT_EQ(alert->parentWidget(), rename);
    ASSERT_TRUE(waitUntil([&] { return alert->isVisible(); }));
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    EXPECT_GE(alert->width(), QFontMetrics(titleFont).horizontalAdvance(alert->windowTitle()) +
                                  AlertTitleWidth::frameAllowance);
    alert->escapeButton()->click();
    EXPECT_FALSE(store().error());
    EXPECT_TRUE(rename->isVisible());
}

TEST_F(MainWindowWidgetTest, HeadingShowsTheModelAndKeepsTheNameFieldWhileTyping)
{
    store().setData(catalog());
    HeadingPanel *heading = content->heading();
    EXPECT_EQ(heading->content().hint, QStringLiteral("2 фотографии · оригиналы остаются в своих папках"));
    ASSERT_TRUE(heading->button(QStringLiteral("Выделить все")));
    QTest::mouseClick(heading->button(QStringLiteral("Выделить все")), Qt::LeftButton);
    EXPECT_EQ(view().checkedPhotos().size(), 2);
    EXPECT_TRUE(heading->button(QStringLiteral("Снять выделение")));

    QLineEdit *name = heading->nameField()->lineEdit();
    QTest::keyClicks(name, QStringLiteral("An"));
    EXPECT_EQ(view().name(), QStringLiteral("An"));
    EXPECT_EQ(heading->nameField()->lineEdit(), name);
    EXPECT_EQ(name->cursorPosition(), 2);
}

// A photo command that opens a sheet of its own, chosen while the viewer sheet is open, opens that
// sheet once the viewer has gone.
TEST_F(MainWindowWidgetTest, SheetOfAPhotoCommandOpensAfterTheViewerSheetHasGone)
{
    makeContent(false);
    chooseWhileTheViewerIsOpen(KestrelaMenuAction::deletePhoto);
    ASSERT_TRUE(view().deletePhotosDraft());
    QDialog *sheet = content->sheets()->openSheet(WindowSheets::Sheet::deletePhotos);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
}

// "Снять выделение" in the heading leaves nothing ticked or selected and gives the grid the keys.
TEST_F(MainWindowWidgetTest, ClearSelectionButtonClearsEverythingAndFocusesTheGrid)
{
    store().setData(catalog());
    content->show();
    view().setCheckedPhotos({QStringLiteral("p1"), QStringLiteral("p2")});
    view().setSelectedPhotoID(QStringLiteral("p1"));
    view().setSelectionAnchor(QStringLiteral("p1"));
    QLineEdit *search = content->topBar()->searchField();
    search->setFocus();
    ASSERT_EQ(content->focusWidget(), search);
    QPushButton *clear = content->heading()->button(QStringLiteral("Снять выделение"));
    ASSERT_TRUE(clear);
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(view().checkedPhotos().isEmpty());
    EXPECT_FALSE(view().selectedPhotoID());
    EXPECT_FALSE(view().selectionAnchor());
    EXPECT_EQ(content->focusWidget(), content->photosPane()->keyboard()->keyView());
}

// The title of the selection bar is never cut, however many photos are checked.
TEST_F(MainWindowWidgetTest, SelectionTitleShowsTheWholeCount)
{
    QFont font = content->font();
    font.setPixelSize(16);
    content->setFont(font);
    Catalog many = catalog();
    QSet<QString> checked;
    for (int i = 0; i < 250; ++i) {
        const QByteArray id = "m" + QByteArray::number(i);
        many.photos.append(fixture::photo(id.constData(), (id + ".jpg").constData()));
        checked.insert(QString::fromLatin1(id));
    }
    store().setData(many);
    content->show();
    view().setCheckedPhotos(checked);
    QApplication::processEvents();
    QLabel *title = nullptr;
    for (QLabel *label : content->heading()->findChildren<QLabel *>())
        if (label->text() == QStringLiteral("Отмечено: 250"))
            title = label;
    ASSERT_TRUE(title);
    EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()));
}

// The catalog that could not be read shows its error in place of the invitation to add folders.
TEST_F(MainWindowWidgetTest, DamagedCatalogShowsItsErrorNotTheWelcome)
{
    const QString damaged = QStringLiteral("Каталог повреждён. Его можно восстановить из резервной копии.");
    backend.script(QStringLiteral("list"),
                   {QStringLiteral(R"(print {"error":"%1"})").arg(damaged), QStringLiteral("exit 1")});
    content->show();
    store().run({QStringLiteral("list")});
    ASSERT_TRUE(waitIdle());
    PhotosPane *pane = content->photosPane();
    ASSERT_TRUE(pane->catalogError()->isVisible());
    EXPECT_FALSE(pane->welcome()->isVisible());
    EXPECT_FALSE(content->heading()->isVisible());
    EXPECT_EQ(pane->catalogError()->messageLabel()->text(), damaged);
    ASSERT_TRUE(content->sheets()->errorAlert());
    content->sheets()->errorAlert()->escapeButton()->click();
    EXPECT_TRUE(pane->catalogError()->isVisible()) << "closing the alert does not make it a new catalog";

    backend.script(QStringLiteral("list"), {catalogLine(QStringLiteral("Готово"), true)});
    store().run({QStringLiteral("list")});
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(pane->welcome()->isVisible());
    EXPECT_FALSE(pane->catalogError()->isVisible());
}

// Names and symbols as designed: symbols are drawn, not typed into the texts.
TEST_F(MainWindowWidgetTest, ControlsCarryTheirDesignedNamesAndDrawnSymbols)
{
    store().setData(catalog());
    view().setPlaceFilter(PlacePhotoFilter{.ids = {QStringLiteral("p1")}, .title = QStringLiteral("Москва")});
    content->show();
    QApplication::processEvents();
    EXPECT_EQ(content->topBar()->gearMenu()->accessibleName(),
              QStringLiteral("Настройки и команды каталога"));
    QToolButton *clear = content->topBar()->clearSearchButton();
    ASSERT_TRUE(clear);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(clear);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Очистить поиск"));

    const QList<QPushButton *> slideshow =
        content->heading()->findChildren<QPushButton *>(QStringLiteral("slideshowButton"));
    ASSERT_EQ(slideshow.size(), 2);
    for (QPushButton *button : slideshow) {
        EXPECT_EQ(button->text(), QStringLiteral("Слайд-шоу"));
        EXPECT_FALSE(button->icon().isNull());
    }
    QLabel *pin = content->heading()->findChild<QLabel *>(QStringLiteral("placeSymbol"));
    ASSERT_TRUE(pin);
    EXPECT_TRUE(pin->isVisible());
    EXPECT_FALSE(pin->pixmap().isNull());
    for (QLabel *label : content->heading()->findChildren<QLabel *>()) {
        // No symbol in a text: neither the play triangle nor anything beyond the basic plane (emoji).
        EXPECT_FALSE(label->text().contains(QChar(0x25B6))) << label->text().toStdString();
        EXPECT_FALSE(std::any_of(label->text().cbegin(), label->text().cend(), [](QChar c) {
            return c.isSurrogate();
        })) << label->text().toStdString();
    }
}

// The place filter's pin and the slideshow's triangle are drawn in the text's colour of the
// appearance on show, also when it changes while the window is open.
// At the smallest window, with the inspector shown and the heading's rows wrapped, no control of the
// heading is cut and the grid keeps room.
TEST_F(MainWindowWidgetTest, HeadingIsNeverCutAtTheMinimumSize)
{
    QFont font = content->font();
    font.setPixelSize(16);
    content->setFont(font);
    store().setData(catalog());
    view().setSelectedAlbum(std::nullopt);
    view().setCheckedPhotos({QStringLiteral("p1")});
    view().setPlaceFilter(PlacePhotoFilter{.ids = {QStringLiteral("p1")}, .title = QStringLiteral("Москва")});
    ASSERT_TRUE(view().showInspector());
    content->show();
    content->resize(content->minimumSize());
    QApplication::processEvents();
    content->resize(content->minimumSize());
    QApplication::processEvents();
    HeadingPanel *heading = content->heading();
    EXPECT_GE(heading->height(), heading->heightForWidth(heading->width()));
    for (QWidget *child : heading->findChildren<QWidget *>()) {
        if (!child->isVisible() || !(qobject_cast<QLabel *>(child) || qobject_cast<QPushButton *>(child)))
            continue;
        const int needed =
            child->hasHeightForWidth() ? child->heightForWidth(child->width()) : child->sizeHint().height();
        EXPECT_GE(child->height(), needed)
            << child->metaObject()->className() << " " << child->property("text").toString().toStdString();
        const QRect inHeading(child->mapTo(heading, QPoint(0, 0)), child->size());
        EXPECT_LE(inHeading.bottom(), heading->height()) << child->property("text").toString().toStdString();
    }
    // Nor is any control drawn over another: the toolbar's items, the title and the lines around them.
    QList<QWidget *> shown;
    for (QWidget *child : heading->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            shown.append(child);
    for (qsizetype i = 0; i < shown.size(); ++i)
        for (qsizetype j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                << shown[i]->property("text").toString().toStdString() << " / "
                << shown[j]->property("text").toString().toStdString();
    EXPECT_GE(content->photosPane()->grid()->height(), 100);
}

// However low the window, down to its minimum size, the grid shows two whole rows of cards of the usual
// size: the heading's toolbar keeps its first lines and offers the rest, in their order, in the menu
// "Ещё" at the title's end; at the usual size nothing waits there. The sort order and the filters in
// force stay in sight all the same: where they need the room, the grid gives it up, down to one row.
TEST_F(MainWindowWidgetTest, TheGridKeepsTwoWholeRowsAtTheMinimumSize)
{
    QFont font = content->font();
    font.setPixelSize(16);
    content->setFont(font);
    Catalog many = catalog();
    many.people = {fixture::person("h1", "Анна"), fixture::person("h2", "Борис")};
    for (int i = 3; i <= 24; ++i)
        many.photos.append(fixture::photo(("p" + QByteArray::number(i)).constData(), "c.jpg", "2021-06-01"));
    many.faces = {fixture::face("f1", "p1", "", 0, 0, "h1")};
    many.missingPhotos = QList<Photo>{fixture::photo("m1", "gone.jpg")};
    store().setData(many);
    struct State
    {
        const char *name;
        std::function<void()> set;
        // At the usual size nothing waits in the menu.
        bool wholeAtUsualSize = true;
        bool filtered = false;
    };
    const QList<State> states = {
        {"nothing ticked", [] {}},
        {"photos ticked",
         [&] {
             view().setCheckedPhotos({QStringLiteral("p1"), QStringLiteral("p2")});
         }},
        {"every filter",
         [&] {
             view().setPlaceFilter(
                 PlacePhotoFilter{.ids = {QStringLiteral("p1")}, .title = QStringLiteral("Москва, Россия")});
             view().setJointPeople({QStringLiteral("h1"), QStringLiteral("h2")});
             view().setSelectedYear(QStringLiteral("2021"));
         },
         false, true},
    };
    for (const State &state : states) {
        SCOPED_TRACE(state.name);
        state.set();
        for (const bool smallest : {true, false}) {
            SCOPED_TRACE(smallest ? "smallest" : "usual");
            content->show();
            // Twice: the first pass lets the heading collapse to the lower window.
            for (int round = 0; round < 2; ++round) {
                content->resize(smallest ? content->minimumSize() : QSize(1200, 820));
                for (int pass = 0; pass < 4; ++pass)
                    QApplication::processEvents();
            }
            // The larger font widens the smallest window; its height stays the designed one.
            EXPECT_EQ(content->minimumHeight(), ContentView::minimumWindowSize.height());
            if (smallest) {
                ASSERT_EQ(content->size(), content->minimumSize());
            }
            PhotoGridView *grid = content->photosPane()->grid();
            // The grid's own layout of as many cards as fill more than two rows.
            const PhotoGridLayout layout = PhotoGridLayout::of(
                grid->viewport()->width(), ContentView::defaultCardSize, QList<Photo>(24));
            ASSERT_GT(layout.count(), 2 * layout.columnCount());
            const int rows = state.filtered && smallest ? 1 : 2;
            EXPECT_LE(layout.cardFrame((rows - 1) * layout.columnCount()).maxY(), grid->viewport()->height())
                << rows << " rows whole in a grid " << grid->viewport()->height() << " high";

            HeadingPanel *heading = content->heading();
            QPushButton *more = heading->overflowButton();
            const QList<GroupedActionFlow::Collapsed> collapsed = heading->toolbar()->collapsed();
            EXPECT_EQ(more->isVisible(), !collapsed.isEmpty());
            if (!smallest) {
                if (state.wholeAtUsualSize) {
                    EXPECT_TRUE(collapsed.isEmpty()) << collapsed.size() << " controls wait in the menu";
                }
                continue;
            }
            // What waits in the menu is the toolbar's tail, each control hidden from the toolbar and
            // offered in the menu.
            QMenu menu;
            OverflowMenu::fill(menu, collapsed);
            for (const GroupedActionFlow::Collapsed &control : collapsed) {
                EXPECT_FALSE(control.widget->isVisible())
                    << control.widget->metaObject()->className() << " "
                    << control.widget->property("text").toString().toStdString() << " "
                    << control.widget->objectName().toStdString();
                if (auto *button = qobject_cast<QPushButton *>(control.widget)) {
                    const auto offered =
                        std::find_if(menu.actions().cbegin(), menu.actions().cend(),
                                     [&](QAction *a) { return a->text() == button->text(); });
                    EXPECT_NE(offered, menu.actions().cend()) << button->text().toStdString();
                }
            }
            // "Ещё" ends the title's line, above the toolbar, so it costs the toolbar no line.
            EXPECT_LE(more->geometry().bottom(), heading->toolbar()->geometry().top());
            EXPECT_LE(more->geometry().right(), heading->width());
            // Sorted by file name: the date's button bears no arrow.
            QList<QWidget *> inSight = {heading->button(PhotoSortButtons::dateText)};
            if (state.filtered)
                inSight << heading->placeFilter() << heading->jointFilter()
                        << heading->button(QStringLiteral("Сбросить год"));
            for (QWidget *control : std::as_const(inSight)) {
                ASSERT_TRUE(control);
                EXPECT_TRUE(control->isVisible()) << control->metaObject()->className();
                EXPECT_LE(heading->mapTo(content.get(), control->geometry().bottomLeft()).y(),
                          content->photosPane()->mapTo(content.get(), QPoint(0, 0)).y());
            }
        }
        view().setCheckedPhotos({});
    }
}

// The inspector's naming popover shows the list of names its chevron unfolds whole: six rows of the
// eight names, none cut and none under the form's next line; folded again, the popover shrinks back.
TEST_F(MainWindowWidgetTest, TheInspectorsNamingPopoverShowsTheUnfoldedListWhole)
{
    QTemporaryDir folder;
    Catalog named = catalog();
    named.roots.first().path = folder.path();
    for (int i = 1; i <= 8; ++i)
        named.people.append(
            Person{.id = QStringLiteral("h%1").arg(i), .name = QStringLiteral("Человек номер %1").arg(i)});
    named.faces = {fixture::face("f1", "p1", "h1", 0)};
    for (int i = 1; i <= 8; ++i)
        named.faces.append(fixture::face(QStringLiteral("g%1").arg(i).toUtf8().constData(), "p2",
                                         QStringLiteral("h%1").arg(i).toUtf8().constData(), 1));
    content->show();
    // The window's first "list" done, the catalog is the test's.
    ASSERT_TRUE(waitIdle());
    store().setData(named);
    view().setShowInspector(true);
    view().setSelectedPhotoID(QStringLiteral("p1"));
    QApplication::processEvents();
    PhotoInspector *inspector = content->inspector();
    inspector->refreshNow();
    ASSERT_FALSE(inspector->content().faces.isEmpty());
    // Enabled once nothing runs in the store (a check may follow the window's first "list").
    const auto pencil = [&] {
        inspector->refreshNow();
        return qobject_cast<QAbstractButton *>(
            inspector->control(inspector->content().faces.first().renameAccessibleName));
    };
    ASSERT_TRUE(waitUntil([&] { return pencil() && pencil()->isEnabled(); }));
    pencil()->click();
    QWidget *popover = inspector->namePopover();
    ASSERT_TRUE(popover);
    auto *form = popover->findChild<FaceNameEditor *>();
    ASSERT_TRUE(form);
    QApplication::processEvents();
    const int folded = popover->height();

    form->nameField()->findChild<QToolButton *>()->click();
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
    QListWidget *list = form->nameField()->list();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 8);
    EXPECT_GE(list->viewport()->height(), 6 * NameCompletion::rowHeight);
    const QRect shown(list->mapTo(popover, QPoint()), list->size());
    EXPECT_TRUE(popover->rect().contains(shown));
    QLabel *hint = nullptr;
    for (QLabel *label : form->findChildren<QLabel *>())
        if (label->text().startsWith(QStringLiteral("Изменится только")))
            hint = label;
    ASSERT_TRUE(hint);
    EXPECT_GT(hint->mapTo(popover, QPoint()).y(), shown.bottom());

    form->nameField()->findChild<QToolButton *>()->click();
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
    EXPECT_EQ(popover->height(), folded);
    popover->close();
}

} // namespace

TEST_F(MainWindowWidgetTest, TheRestoreQuestionShowsCancelFirstAndRestoresOnlyWhenConfirmed)
{
    const QString folder = QStringLiteral("/копии/KestrelaLocal-2026-01-02-030405");
    view().setRestorePath(folder);
    QMessageBox *alert = content->sheets()->restoreAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(buttonsLeftToRight(*alert),
              (QStringList{QStringLiteral("Отмена"), QStringLiteral("Восстановить")}));
    alert->escapeButton()->click();
    EXPECT_FALSE(view().restorePath());
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(backend.runs().isEmpty());

    view().setRestorePath(folder);
    alert = content->sheets()->restoreAlert();
    ASSERT_TRUE(alert);
    alert->defaultButton()->click();
    EXPECT_FALSE(view().restorePath());
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(backend.runs().size(), 1);
    EXPECT_EQ(backend.runs().first().arguments, (QStringList{QStringLiteral("restore"), folder}));
}

TEST_F(MainWindowWidgetTest, ASearchThatFindsNothingSaysWhyOverTheGrid)
{
    content->show();
    store().setData(catalog());
    PhotosPane *pane = content->photosPane();
    EXPECT_FALSE(pane->searchHint()->isVisible());
    view().setSearch(QStringLiteral("нет такого"));
    ASSERT_TRUE(pane->searchHint()->isVisible());
    EXPECT_TRUE(
        pane->searchHint()->text().startsWith(QStringLiteral("По запросу «нет такого» ничего не найдено.")));
    view().setSearch(QString());
    EXPECT_FALSE(pane->searchHint()->isVisible());

    // A year chosen earlier, with the strip put away, hides the one match: the hint says so.
    Catalog dated = catalog();
    dated.photos = {fixture::photo("p1", "a.jpg", "2019-05-01"), fixture::photo("p2", "b.jpg", "2021-05-01")};
    store().setData(dated);
    view().setSelectedYear(QStringLiteral("2021"));
    view().setShowYears(false);
    view().setSearch(QStringLiteral("a.jpg"));
    ASSERT_TRUE(pane->searchHint()->isVisible());
    EXPECT_EQ(pane->searchHint()->text(),
              QStringLiteral("По запросу «a.jpg» за 2021 год ничего не найдено. Без этого фильтра найдено "
                             "фотографий: 1 — нажми «Сбросить год»."));
    view().setSelectedYear(std::nullopt);
    EXPECT_FALSE(pane->searchHint()->isVisible());
}

// Un-maximising shrinks the window in one step and maximising grows it in one. Through ten such
// rounds every control of the heading stays reachable, whole in its rows or offered in "Ещё", and the
// window never asks for more room than it opened with, also after the heading took three rows.
TEST_F(MainWindowWidgetTest, TheHeadingKeepsEveryControlThroughResizesInOneStep)
{
    Catalog many = catalog();
    for (int i = 3; i <= 40; ++i)
        many.photos.append(fixture::photo(("p" + QByteArray::number(i)).constData(), "c.jpg", "2021-06-01"));
    store().setData(many);
    store().setStatus(
        QStringLiteral("Проверка файлов завершена. Изменений нет. Не удалось прочитать: 2 файла — "
                       "«/home/anna/Фото/broken.jpg», «/home/anna/Фото/пустой.jpg»."));
    // In a frame with a menu bar, as the program's, sized from outside as a window manager does.
    QMainWindow frame;
    frame.menuBar()->addMenu(QStringLiteral("Файл"));
    frame.setCentralWidget(content.get());
    const QSize large(1600, 960), small(1044, 739);
    frame.resize(large);
    frame.show();
    for (int pass = 0; pass < 4; ++pass)
        QApplication::processEvents();
    const QSize openedMinimum = frame.minimumSize();
    ASSERT_LE(openedMinimum.width(), small.width());
    ASSERT_LE(openedMinimum.height(), small.height());

    HeadingPanel *heading = content->heading();
    QList<QWidget *> controls;
    for (PhotoSortButtons *sort : heading->findChildren<PhotoSortButtons *>())
        if (sort->isVisibleTo(heading))
            controls.append(sort);
    for (const char *title : {"Сортировка:", "Просмотр:", "Отмечено: 0"})
        for (QLabel *label : heading->findChildren<QLabel *>())
            if (label->text() == QString::fromUtf8(title) && label->isVisibleTo(heading))
                controls.append(label);
    for (const char *title : {"Совместные фото", "По годам", "Место съёмки", "Дубли…", "Слайд-шоу",
                              "Выделить все", "Проверить изменения"})
        controls.append(heading->button(QString::fromUtf8(title)));
    ASSERT_EQ(controls.size(), 11);
    ASSERT_FALSE(controls.contains(nullptr));

    // Lowered alone, as a window dragged at its bottom edge, too.
    for (int round = 0; round < 10; ++round)
        for (const QSize size : {small, large, QSize(large.width(), small.height()), large}) {
            SCOPED_TRACE("round " + std::to_string(round) + " at " + std::to_string(size.width()));
            frame.resize(size);
            for (int pass = 0; pass < 4; ++pass)
                QApplication::processEvents();
            ASSERT_EQ(frame.size(), size) << "the window could not take the size";
            EXPECT_LE(frame.minimumWidth(), openedMinimum.width());
            EXPECT_LE(frame.minimumHeight(), openedMinimum.height());
            QList<QWidget *> offered;
            for (const GroupedActionFlow::Collapsed &item : heading->toolbar()->collapsed())
                offered.append(item.widget);
            const QRect inside = heading->rect();
            const int gridTop = content->photosPane()->mapTo(heading->parentWidget(), QPoint()).y();
            const auto whole = [&](QWidget *control, const std::string &name) {
                const QRect frame(control->mapTo(heading, QPoint()), control->size());
                EXPECT_TRUE(inside.contains(frame)) << name << " is cut";
                EXPECT_LE(heading->mapTo(heading->parentWidget(), frame.bottomLeft()).y(), gridTop)
                    << name << " is under the grid";
            };
            for (QWidget *control : std::as_const(controls)) {
                const std::string name = control->property("text").toString().toStdString();
                if (offered.contains(control))
                    continue;
                ASSERT_TRUE(control->isVisible()) << name << " is neither shown nor in the menu";
                whole(control, name);
            }
            EXPECT_EQ(heading->overflowButton()->isVisible(), !offered.isEmpty());
            if (!offered.isEmpty())
                whole(heading->overflowButton(), "Ещё");
            // Nor does a line of the toolbar stand over the title and the summary above it.
            QList<QWidget *> shown;
            for (QWidget *child : heading->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (child->isVisible())
                    shown.append(child);
            for (qsizetype a = 0; a < shown.size(); ++a)
                for (qsizetype b = a + 1; b < shown.size(); ++b)
                    EXPECT_FALSE(shown[a]->geometry().intersects(shown[b]->geometry()))
                        << shown[a]->property("text").toString().toStdString() << " / "
                        << shown[b]->property("text").toString().toStdString();
        }
    frame.takeCentralWidget();
}

// Which of the heading's controls stand in its rows and which wait in "Ещё", the window shrunk to its
// size in one step from a large one, with and without the inspector and the filters: only what has
// no room waits, the toolbar's tail in its order; the sort and the filters in force stand in rows,
// and a place is named whole however narrow the column.
TEST_F(MainWindowWidgetTest, TheHeadingFoldsOnlyWhatHasNoRoomFromTheEndBack)
{
    Catalog many = catalog();
    many.people = {fixture::person("h1", "Анна"), fixture::person("h2", "Борис")};
    for (int i = 3; i <= 40; ++i)
        many.photos.append(fixture::photo(("p" + QByteArray::number(i)).constData(), "c.jpg", "2021-06-01"));
    store().setData(many);
    QMainWindow frame;
    frame.menuBar()->addMenu(QStringLiteral("Файл"));
    frame.setCentralWidget(content.get());
    frame.show();
    const QString place = QStringLiteral("Казань, Россия (по координатам)");
    const QString sort = PhotoSortButtons::dateText;
    const struct
    {
        const char *name;
        QSize size;
        bool inspector;
        bool filtered;
        QStringList inRows;
        QStringList inMenu;
    } cases[] = {
        {"large", {1600, 960}, true, false, {sort, "Просмотр:", "Дубли…", "Выделить все"}, {}},
        {"large, filtered", {1600, 960}, true, true, {sort, place, "Сбросить год", "Дубли…"}, {}},
        {"smallest with the inspector", {1044, 739}, true, false, {sort, "Выделить все"}, {"Дубли…"}},
        {"smallest with the inspector, filtered",
         {1044, 739},
         true,
         true,
         {sort, place, "Сбросить год", "Выделить все"},
         {"Дубли…"}},
        {"smallest without the inspector", {1044, 739}, false, false, {sort, "Выделить все"}, {"Дубли…"}},
        {"a laptop's screen, filtered", {1280, 760}, true, true, {sort, place, "Выделить все"}, {"Дубли…"}},
    };
    const auto nameOf = [](QWidget *control) {
        if (auto *filter = qobject_cast<HeadingFilter *>(control))
            return filter->text();
        if (auto *pair = qobject_cast<PhotoSortButtons *>(control))
            return pair->dateButton()->text();
        return control->property("text").toString();
    };
    HeadingPanel *heading = content->heading();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        view().setShowInspector(c.inspector);
        view().setPlaceFilter(
            c.filtered ? std::optional(PlacePhotoFilter{.ids = {QStringLiteral("p1")}, .title = place})
                       : std::nullopt);
        view().setJointPeople(c.filtered ? QSet<QString>{QStringLiteral("h1"), QStringLiteral("h2")}
                                         : QSet<QString>{});
        view().setShowYears(false);
        view().setSelectedYear(c.filtered ? std::optional(QStringLiteral("2021")) : std::nullopt);
        for (const QSize size : {QSize(1600, 960), c.size}) {
            frame.resize(size);
            for (int pass = 0; pass < 4; ++pass)
                QApplication::processEvents();
        }
        ASSERT_EQ(frame.size(), c.size);
        QStringList rows, menu;
        qsizetype lastInRows = -1, firstInMenu = -1;
        QList<QWidget *> collapsed;
        for (const GroupedActionFlow::Collapsed &item : heading->toolbar()->collapsed())
            collapsed.append(item.widget);
        for (int i = 0; i < heading->toolbar()->count(); ++i) {
            QWidget *control = heading->toolbar()->itemAt(i)->widget();
            if (collapsed.contains(control)) {
                menu.append(nameOf(control));
                if (firstInMenu < 0)
                    firstInMenu = i;
            } else if (control->isVisible()) {
                rows.append(nameOf(control));
                lastInRows = i;
                const QRect inHeading(control->mapTo(heading, QPoint()), control->size());
                EXPECT_TRUE(heading->rect().contains(inHeading))
                    << nameOf(control).toStdString() << " is cut";
            }
        }
        for (const QString &name : c.inRows)
            EXPECT_TRUE(rows.contains(name)) << name.toStdString() << " is not in a row";
        for (const QString &name : c.inMenu)
            EXPECT_TRUE(menu.contains(name)) << name.toStdString() << " is not in the menu";
        if (firstInMenu >= 0) {
            EXPECT_LT(lastInRows, firstInMenu) << "the menu holds more than the toolbar's tail";
        }
        EXPECT_EQ(heading->overflowButton()->isVisible(), !menu.isEmpty());
        if (c.filtered) {
            const QLabel *name =
                heading->placeFilter()->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
            ASSERT_TRUE(name);
            EXPECT_GE(name->height(), name->heightForWidth(name->width())) << "the place's name is cut";
        }
    }
    frame.takeCentralWidget();
}

// A restore the stand-in refuses shows the backup strip for a moment while the catalog comes back: the
// window at its smallest stays as it was, its heading as tall as it gets (a long album title, a place
// filter kept in sight), neither grown while the strip shows nor left grown once it has gone.
TEST_F(MainWindowWidgetTest, TheBackupStripLeavesTheSmallestWindowAsItWas)
{
    // The program's own font, with which the strip and the rest are as tall as on screen.
    QFont font = content->font();
    font.setPixelSize(16);
    content->setFont(font);
    // An album with a long name: the heading is as tall as it gets.
    Catalog albums = catalog();
    albums.albums =
        QList<Album>{Album{.id = QStringLiteral("a1"),
                           .name = QStringLiteral("Лето у бабушки в деревне под Казанью, "
                                                  "август и сентябрь две тысячи двадцать четвёртого"),
                           .photos = {QStringLiteral("p1"), QStringLiteral("p2")}}};
    store().setData(albums);
    view().setSelectedAlbum(QStringLiteral("a1"));
    QMainWindow frame;
    frame.menuBar()->addMenu(QStringLiteral("Файл"));
    frame.setCentralWidget(content.get());
    frame.show();
    const auto settle = [] {
        for (int pass = 0; pass < 4; ++pass)
            QApplication::processEvents();
    };
    settle();
    frame.resize(frame.minimumSize());
    settle();
    const QSize smallest = frame.size();
    const QSize minimum = frame.minimumSize();
    for (const bool restoring : {true, false}) {
        SCOPED_TRACE(restoring ? "a restore" : "a backup");
        store().setBusy(true);
        restoring ? store().setRestoringCopy(true) : store().setSavingCopy(true);
        store().setStatus(QStringLiteral("Проверяю резервную копию перед восстановлением…"));
        settle();
        // The heading measures itself again meanwhile (a catalog arrives, a filter is set).
        view().setPlaceFilter(
            PlacePhotoFilter{.ids = {QStringLiteral("p1")}, .title = QStringLiteral("Казань")});
        settle();
        view().setPlaceFilter(std::nullopt);
        settle();
        EXPECT_EQ(frame.size(), smallest) << "grown while the strip shows";
        EXPECT_EQ(frame.minimumSize(), minimum) << "raised while the strip shows";
        restoring ? store().setRestoringCopy(false) : store().setSavingCopy(false);
        store().setBusy(false);
        store().setStatus(QStringLiteral("Операция не завершена"));
        settle();
        EXPECT_EQ(frame.size(), smallest);
        EXPECT_EQ(frame.minimumSize(), minimum);
    }
    frame.takeCentralWidget();
}

// Typing a search while a photo is open large: the first letter closes the photo, which is not among
// those found, and every further key still goes into the field, however fast the keys come.
TEST_F(MainWindowWidgetTest, TypingASearchOverAnOpenPhotoKeepsEveryKey)
{
    Catalog named = catalog();
    named.photos = {fixture::photo("p1", "DSC_001.jpg"), fixture::photo("p2", "IMG_110.jpg"),
                    fixture::photo("p3", "IMG_2000.jpg")};
    store().setData(named);
    content->show();
    QApplication::setActiveWindow(content.get());
    content->controller().photos().openInlinePreview(named.photos[0], std::nullopt);
    QApplication::processEvents();
    ASSERT_TRUE(content->photosPane()->viewer());
    QLineEdit *field = content->topBar()->searchField();
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(field->hasFocus());
    // Each key as the window system delivers it: to whatever has the focus when it comes.
    for (const char key : std::string_view("IMG_110"))
        QTest::keyClick(content->windowHandle(), key);
    EXPECT_EQ(view().search(), QStringLiteral("IMG_110"));
    EXPECT_TRUE(field->hasFocus());
    EXPECT_FALSE(view().inlinePreview());
    QApplication::processEvents();
    EXPECT_EQ(content->photosPane()->grid()->photos().size(), 1);

    // A photo open large that goes while its viewer has the keys hands them to the grid.
    view().setSearch(QString());
    content->controller().photos().openInlinePreview(named.photos[0], std::nullopt);
    QApplication::processEvents();
    content->photosPane()->viewer()->setFocus();
    ASSERT_TRUE(content->photosPane()->viewer()->isAncestorOf(QApplication::focusWidget()));
    view().setSearch(QStringLiteral("IMG"));
    QApplication::processEvents();
    EXPECT_FALSE(view().inlinePreview());
    EXPECT_EQ(QApplication::focusWidget(), content->photosPane()->keyboard()->keyView());
}

// At the size an un-maximised window has, the welcome's texts wrap within the centre column: none is
// cut at its sides.
TEST_F(MainWindowWidgetTest, TheWelcomeTextWrapsInANarrowWindow)
{
    QFont font = content->font();
    font.setPixelSize(16);
    content->setFont(font);
    content->resize(1044, 739);
    content->show();
    QApplication::processEvents();
    QWidget *welcome = content->photosPane()->welcome();
    ASSERT_TRUE(welcome->isVisible());
    const QList<QLabel *> labels = welcome->findChildren<QLabel *>();
    ASSERT_GE(labels.size(), 3);
    for (QLabel *label : labels) {
        const QRect room = label->contentsRect();
        const QRect needed = label->fontMetrics().boundingRect(
            QRect(0, 0, room.width(), 10000), Qt::TextWordWrap | Qt::AlignHCenter, label->text());
        EXPECT_LE(needed.width(), room.width()) << label->text().toStdString();
        EXPECT_LE(needed.height(), room.height()) << label->text().toStdString();
        EXPECT_LE(QRect(label->mapTo(welcome, QPoint()), label->size()).right(), welcome->width())
            << label->text().toStdString();
    }
}
