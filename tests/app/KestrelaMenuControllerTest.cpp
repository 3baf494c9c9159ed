#include "app/KestrelaMenuController.h"

#include "app/ChoiceWheelGuard.h"
#include "app/MainWindow.h"
#include "app/QuitSequence.h"
#include "app/SettingsWindow.h"
#include "app/X11WindowEvents.h"
#include "files/PhotoTrashService.h"
#include "grid/PhotoCardGeometry.h"
#include "grid/PhotoGridLayout.h"
#include "grid/PhotoGridView.h"
#include "grid/PhotosPane.h"
#include "kit/ClassicPalette.h"
#include "kit/ElidedLineLabel.h"
#include "kit/KeyboardShortcutMonitor.h"
#include "mainwindow/GroupedActionFlow.h"
#include "mainwindow/HeadingPanel.h"
#include "mainwindow/MainWindowContent.h"
#include "mainwindow/PhotoSortButtons.h"
#include "mainwindow/StatusBar.h"
#include "store/AppRuntime.h"
#include "store/Store.h"
#include "support/FakeBackend.h"
#include "support/ManualTimerSource.h"
#include "support/WidgetTestApplication.h"
#include "window/AlbumDraft.h"
#include "window/BatchMetadataDraft.h"
#include "window/CatalogPurgeRequest.h"
#include "window/DeletePhotosDraft.h"
#include "window/FolderGroupDraft.h"
#include "window/KestrelaNotifications.h"
#include "window/PeopleAlbumDraft.h"

#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

class RecordingUpdates : public NoApplicationUpdates
{
public:
    explicit RecordingUpdates(QStringList *calls) : m_calls(calls) {}
    void start() override { *m_calls << QStringLiteral("start"); }
    void check(bool manual) override
    {
        *m_calls << (manual ? QStringLiteral("manual check") : QStringLiteral("check"));
    }

private:
    QStringList *m_calls;
};

// The menu of the menu bar that holds `item`.
QAction *menuTitleHolding(const QMenuBar &bar, const QAction *item)
{
    for (QAction *title : bar.actions()) {
        if (title->isVisible() && title->menu() && title->menu()->actions().contains(item))
            return title;
    }
    return nullptr;
}

// A click's press on the menu bar's `title` as the X server reports it to the window: the pointer
// moves there and the window is told its first button went down.
void pressOnMenuTitle(QMenuBar &bar, const QAction *title)
{
    // The pointer goes only where the screen is: the window, larger than a small test screen, is put
    // where its menu bar shows.
    QWidget *window = bar.window();
    if (window->geometry().topLeft() != QPoint(0, 0)) {
        window->move(0, 0);
        waitUntil([&] { return window->geometry().topLeft() == QPoint(0, 0); });
    }
    const QPoint at = bar.mapToGlobal(bar.actionGeometry(const_cast<QAction *>(title)).center());
    QCursor::setPos(at);
    EXPECT_EQ(QCursor::pos(), at) << "the pointer is over the title";
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_button_press_event_t press{};
    press.response_type = XCB_BUTTON_PRESS;
    press.detail = 1;
    press.event = xcb_window_t(bar.window()->winId());
    press.same_screen = 1;
    xcb_send_event(x11->connection(), 0, press.event, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&press));
    xcb_flush(x11->connection());
}

Catalog catalogWithOnePhoto(bool online)
{
    Catalog catalog;
    Root root;
    root.id = QStringLiteral("r1");
    root.path = QStringLiteral("/media/disk/Фото");
    root.online = online;
    catalog.roots << root;
    Photo photo;
    photo.id = QStringLiteral("p1");
    photo.root = root.id;
    photo.rel = QStringLiteral("2024/лето.jpg");
    catalog.photos << photo;
    return catalog;
}

} // namespace

class KestrelaMenuControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        widgetTestApplication();
        m_originalPalette = QApplication::palette();
        m_context.manifest = BundleManifest::fromJson(R"({"CFBundleIdentifier":"local.test.kestrela",
            "CFBundleShortVersionString":"1.2","CFBundleVersion":"34","NSHumanReadableCopyright":"© Тест"})");
        m_context.applicationSupport = m_folder.filePath(QStringLiteral("support"));
        m_context.settingsFolder = m_folder.filePath(QStringLiteral("settings"));
    }

    void TearDown() override
    {
        m_controller.reset();
        QApplication::setPalette(m_originalPalette);
    }

    AppRuntime runtime() const { return AppRuntime(m_context); }

    void launch()
    {
        ApplicationSetup setup;
        setup.manifest = m_context.manifest;
        setup.runtime = [this] { return runtime(); };
        setup.resourcesFolder = m_folder.filePath(QStringLiteral("resources"));
        setup.updates.makeUpdates = [this] { return std::make_unique<RecordingUpdates>(&m_updateCalls); };
        setup.updates.confirmLaunch = [this] { m_updateCalls << QStringLiteral("confirm launch"); };
        setup.makeStore = [this] {
            StoreSetup store;
            store.resourcesFolder = m_backend.resourcesFolder();
            store.selectionFolder = m_backend.selectionFolder();
            store.environment = m_backend.environment();
            store.configureCatalogue = [](QProcessEnvironment &) {};
            store.syncPreferences = std::make_shared<SyncPreferences>(runtime().defaults());
            return std::make_unique<Store>(std::move(store));
        };
        setup.openUrl = [this](const QUrl &url) {
            m_opened << url;
            return m_desktopOpens;
        };
        setup.runAlert = [this](QMessageBox &alert) {
            m_alertText = alert.text() + u'|' + alert.informativeText();
            for (QAbstractButton *button : alert.buttons()) {
                if (m_alertAnswer.isEmpty() ? button == alert.defaultButton()
                                            : button->text() == m_alertAnswer)
                    button->click();
            }
        };
        if (!m_realQuit)
            setup.quitApplication = [this] { ++m_quits; };
        setup.timers = m_realQuit ? nullptr : &m_timers;
        setup.desktopColorScheme = [] { return std::nullopt; };
        if (m_withContent) {
            setup.makeMainContent = [this](Store &store) -> QWidget * {
                return new MainWindowContent(store, runtime().standardDefaults(), runtime().defaults(),
                                             WindowServices());
            };
        }
        m_controller = std::make_unique<KestrelaMenuController>(std::move(setup));
        m_controller->applicationDidFinishLaunching();
    }

    // Launches with the program's own window content and waits until the window is on screen; the
    // content, none when it is not there.
    MainWindowContent *launchShown()
    {
        m_withContent = true;
        launch();
        MainWindow *window = m_controller->mainWindow();
        auto *content = qobject_cast<MainWindowContent *>(window->centralWidget());
        return content && QTest::qWaitForWindowExposed(window) ? content : nullptr;
    }

    // Runs the real event loop, asks to quit from inside it, and returns the loop's status; a request
    // that does not end the program leaves the loop to a guard that ends it with status 3.
    int runAsking(const std::function<void(KestrelaMenuController &)> &ask)
    {
        QTimer::singleShot(0, m_controller.get(), [&] { ask(*m_controller); });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
        guard.start(std::chrono::seconds(30));
        return QApplication::exec();
    }

    QStringList visibleMenuTitles() const
    {
        QStringList titles;
        for (const QAction *top : m_controller->menuBar()->actions()) {
            if (top->isVisible())
                titles << top->text();
        }
        return titles;
    }

    QTemporaryDir m_folder;
    FakeBackend m_backend;
    AppRuntime::Context m_context;
    QPalette m_originalPalette;
    QStringList m_updateCalls;
    QList<QUrl> m_opened;
    bool m_desktopOpens = true;
    QString m_alertText;
    // The title of the button the alert is answered with; the default button's when empty.
    QString m_alertAnswer;
    int m_quits = 0;
    // Launch with the program's own end of the event loop and its own timers.
    bool m_realQuit = false;
    // Launch with the program's own window content, sheets and all.
    bool m_withContent = false;
    ManualTimerSource m_timers;
    std::unique_ptr<KestrelaMenuController> m_controller;
};

TEST_F(KestrelaMenuControllerTest, LaunchShowsTheMainWindowWithItsMenuBarOnce)
{
    // The application's wheel rule for choice controls comes with the launch.
    delete qApp->findChild<ChoiceWheelGuard *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(ChoiceWheelGuard::installed());
    launch();
    EXPECT_TRUE(ChoiceWheelGuard::installed());
    MainWindow *window = m_controller->mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kestrela"));
    EXPECT_EQ(window->centralWidget()->minimumSize(), QSize(960, 720));
    EXPECT_EQ(window->menuBar(), m_controller->menuBar());
    EXPECT_EQ(visibleMenuTitles(), (QStringList{"Kestrela", "Файл", "Фото", "Справка"}));
    EXPECT_EQ(m_controller->menuBar()->actions().size(), 5); // the window menu is there, hidden
    EXPECT_EQ(m_updateCalls, (QStringList{"confirm launch", "start"}));

    // Configuring again adds no second menu bar, observer or key monitor.
    m_controller->configure(m_controller->store(), window->menuBar());
    EXPECT_EQ(m_controller->menuBar()->actions().size(), 5);
    EXPECT_EQ(m_controller->findChildren<KeyboardShortcutMonitor *>().size(), 1);
    KestrelaNotifications::instance().postOpenSettings();
    SettingsWindow *settings = m_controller->settingsWindow();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->windowTitle(), QStringLiteral("Настройки Kestrela"));
    settings->close();
    KestrelaNotifications::instance().postOpenSettings();
    EXPECT_EQ(m_controller->settingsWindow(), settings);
    EXPECT_TRUE(settings->isVisible());
}

TEST_F(KestrelaMenuControllerTest, StoredAppearanceIsAppliedAtLaunch)
{
    SettingsSuite suite = runtime().defaults();
    suite.setValue(QStringLiteral("appearance.mode"), QStringLiteral("dark"));
    suite.sync();
    launch();
    EXPECT_TRUE(ClassicPalette::isDark(QApplication::palette()));
    EXPECT_TRUE(ClassicPalette::isDark(m_controller->mainWindow()->palette()));
}

TEST_F(KestrelaMenuControllerTest, PhotoItemsForwardTheirActionOnlyWhenEnabled)
{
    launch();
    QList<KestrelaMenuAction> posted;
    const auto connection =
        QObject::connect(&KestrelaNotifications::instance(), &KestrelaNotifications::menuAction,
                         [&](KestrelaMenuAction action) { posted << action; });
    QAction *open = m_controller->actionFor(MenuCommand::forward, KestrelaMenuAction::openPhoto);
    QAction *rotate = m_controller->actionFor(MenuCommand::forward, KestrelaMenuAction::rotateClockwise);
    ASSERT_TRUE(open && rotate);
    EXPECT_EQ(open->data().toString(), QStringLiteral("openPhoto"));

    open->trigger(); // no menu photos yet
    Store *store = m_controller->store();
    store->setData(catalogWithOnePhoto(false));
    store->setMenuPhotoIDs({QStringLiteral("p1"), QStringLiteral("gone")});
    open->trigger();
    rotate->trigger(); // the photo's folder is offline
    store->setData(catalogWithOnePhoto(true));
    rotate->trigger();
    QObject::disconnect(connection);
    EXPECT_EQ(posted, (QList<KestrelaMenuAction>{KestrelaMenuAction::openPhoto,
                                                 KestrelaMenuAction::rotateClockwise}));
}

// Ticking a photo makes the inspector read the shown photo: the photo items stay as they are, and a
// command chosen meanwhile waits for the reading in the store's queue. Any other command of the store
// holds them back.
TEST_F(KestrelaMenuControllerTest, TheInspectorsReadingHoldsNoPhotoItemBack)
{
    const QString release = m_folder.filePath(QStringLiteral("release"));
    for (const char *command : {"metadata-preview", "undo"})
        m_backend.script(
            QString::fromLatin1(command),
            {QStringLiteral("waitfile ") + release + QStringLiteral(" 20"), QStringLiteral("exit 0")});
    launch();
    Store *store = m_controller->store();
    store->setData(catalogWithOnePhoto(true));
    store->setMenuPhotoIDs({QStringLiteral("p1")});
    QAction *rotate = m_controller->actionFor(MenuCommand::forward, KestrelaMenuAction::rotateClockwise);
    ASSERT_TRUE(rotate);
    const struct
    {
        const char *command;
        bool photoItems;
    } cases[] = {{"metadata-preview", true}, {"undo", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        QFile::remove(release);
        store->run({QString::fromLatin1(c.command), QStringLiteral("p1")});
        ASSERT_TRUE(waitUntil([&] { return store->busy() && store->process(); }));
        // As the menu opened now shows the item, and as choosing it (or its key) acts.
        QAction *title = menuTitleHolding(*m_controller->menuBar(), rotate);
        ASSERT_TRUE(title);
        Q_EMIT title->menu()->aboutToShow();
        EXPECT_EQ(rotate->isEnabled(), c.photoItems);
        QList<KestrelaMenuAction> posted;
        const auto connection =
            QObject::connect(&KestrelaNotifications::instance(), &KestrelaNotifications::menuAction,
                             [&](KestrelaMenuAction action) { posted << action; });
        rotate->trigger();
        QObject::disconnect(connection);
        EXPECT_EQ(posted.size(), c.photoItems ? 1 : 0);
        QFile(release).open(QIODevice::WriteOnly);
        ASSERT_TRUE(waitUntil([&] { return !store->busy() && !store->process(); }, 30000));
    }
}

TEST_F(KestrelaMenuControllerTest, UndoSendsTheCommandOnlyWhenThereIsAStepToUndo)
{
    m_backend.script(QStringLiteral("undo"), {QStringLiteral("exit 0")});
    launch();
    QAction *undo = m_controller->actionFor(MenuCommand::undoLast);
    ASSERT_NE(undo, nullptr);
    EXPECT_FALSE(undo->isEnabled());
    undo->trigger();
    EXPECT_TRUE(m_backend.runs().isEmpty());

    m_controller->store()->setUndoTitle(QStringLiteral("переименование"));
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("Отменить переименование"));
    undo->trigger();
    ASSERT_TRUE(waitUntil([&] { return !m_backend.runs().isEmpty(); }));
    EXPECT_EQ(m_backend.commandNames(), QStringList{"undo"});
    ASSERT_TRUE(waitUntil([&] { return !m_controller->store()->process(); }));
}

TEST_F(KestrelaMenuControllerTest, HelpPageOpensOnlyWhenItExistsAndARefusalIsTold)
{
    launch();
    m_controller->guide();
    EXPECT_TRUE(m_opened.isEmpty());

    QDir().mkpath(m_folder.filePath(QStringLiteral("resources")));
    QFile page(m_controller->helpPagePath());
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html></html>");
    page.close();
    m_controller->guide();
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened.first().toLocalFile(), m_controller->helpPagePath());
    EXPECT_TRUE(m_opened.first().toLocalFile().endsWith(QStringLiteral("/Начало работы.html")));
    EXPECT_TRUE(m_alertText.isEmpty()) << "a page that opened needs no word";

    // A desktop with nothing to open the page with: the user is told where the page is.
    m_desktopOpens = false;
    m_controller->guide();
    EXPECT_EQ(m_opened.size(), 2);
    EXPECT_EQ(m_alertText,
              QStringLiteral("Справка Kestrela|Не удалось открыть справку: на компьютере не выбрана "
                             "программа для HTML-страниц. Справку можно открыть в браузере из файла ") +
                  m_controller->helpPagePath() + u'.');
}

TEST_F(KestrelaMenuControllerTest, AboutAlertShowsTheVersionAndCanAskForAnUpdateCheck)
{
    launch();
    const std::unique_ptr<QMessageBox> alert = m_controller->makeAboutAlert();
    QStringList buttons;
    for (const QAbstractButton *button : alert->buttons())
        buttons << button->text();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Готово")) &&
                buttons.contains(QStringLiteral("Проверить обновление")));
    ASSERT_NE(alert->escapeButton(), nullptr);
    EXPECT_EQ(alert->escapeButton()->text(), QStringLiteral("Готово"));

    m_controller->about();
    EXPECT_EQ(m_alertText, QStringLiteral("Kestrela|Версия 1.2 (34)\n© Тест"));
    EXPECT_FALSE(m_updateCalls.contains(QStringLiteral("manual check")));
    m_alertAnswer = QStringLiteral("Проверить обновление");
    m_controller->about();
    EXPECT_TRUE(m_updateCalls.contains(QStringLiteral("manual check")));
}

TEST_F(KestrelaMenuControllerTest, RestartIsAllowedOnlyWhileTheStoreIsIdle)
{
    launch();
    EXPECT_TRUE(m_controller->canRestart());
    m_controller->store()->setSyncing(true);
    EXPECT_FALSE(m_controller->canRestart());
    m_controller->store()->setSyncing(false);
    m_controller->releaseStore();
    EXPECT_FALSE(m_controller->canRestart());
    // Without a store every store handler does nothing and the store's items are disabled.
    m_controller->undoLast();
    EXPECT_FALSE(m_controller
                     ->validate(*std::find_if(
                         MenuBarLayout::menus()[1].items.begin(), MenuBarLayout::menus()[1].items.end(),
                         [](const MenuItemSpec &item) { return item.command == MenuCommand::addFolders; }))
                     .enabled);
    m_controller->showSettings();
    EXPECT_EQ(m_controller->settingsWindow(), nullptr);
}

TEST_F(KestrelaMenuControllerTest, ClosingTheWindowQuitsAfterFilesInFlightAndStopsACommand)
{
    m_backend.script(QStringLiteral("sync-files"), {QStringLiteral("sleep 30")});
    launch();
    Store *store = m_controller->store();
    store->run({QStringLiteral("sync-files")});
    ASSERT_TRUE(waitUntil([&] { return !m_backend.runs().isEmpty(); }));
    store->setRecycling(true);
    m_controller->mainWindow()->close();
    // Files are being moved to the Trash: nothing is cut off, however long it takes.
    m_timers.advance(QuitSequence::stopLimit * 2);
    EXPECT_TRUE(m_controller->mainWindow()->isVisible());
    EXPECT_EQ(m_quits, 0);
    EXPECT_NE(store->process(), nullptr);
    EXPECT_EQ(store->status(), QStringLiteral("Kestrela закроется, когда закончится работа с файлами."));

    // The files are done: the running command is stopped, then the program ends.
    store->setRecycling(false);
    ASSERT_TRUE(waitUntil([&] { return store->process() == nullptr; }));
    EXPECT_EQ(m_quits, 0);
    // The end of the process is seen at the next look.
    m_timers.advance(QuitSequence::pollInterval);
    EXPECT_EQ(m_quits, 1);
    m_timers.advance(QuitSequence::stopLimit * 2);
    EXPECT_EQ(m_quits, 1);
    EXPECT_TRUE(runtime().standardDefaults().contains(MainWindow::frameKey));

    // Had the program not ended, a later request would be heard, not swallowed.
    m_controller->actionFor(MenuCommand::quit)->trigger();
    EXPECT_EQ(m_quits, 2);
}

// Quitting while photos go to the Trash waits for them and for "photo-trash-finish", which drops the
// moved photos' records: stopped, it would leave records of files already in the Trash.
TEST_F(KestrelaMenuControllerTest, QuittingDuringAMoveToTheTrashWaitsForTheMoveAndForItsFinish)
{
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_folder.filePath(QStringLiteral("data"))));
    m_backend.script(QStringLiteral("photo-trash-finish"), {QStringLiteral("sleep 1")});
    launch();
    Store *store = m_controller->store();
    PhotoTrashService trash(*store);
    const QString photo = m_folder.filePath(QStringLiteral("photo.jpg"));
    QFile file(photo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString receipts = m_folder.filePath(QStringLiteral("photo-trash-t1.receipts"));
    QFile receiptsFile(receipts);
    ASSERT_TRUE(receiptsFile.open(QIODevice::WriteOnly));
    receiptsFile.close();
    const QString emptyHash =
        QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

    store->recyclePhotos(PhotoTrashPlan{QStringLiteral("t1"),
                                        m_folder.filePath(QStringLiteral("photo-trash-t1.json")),
                                        {{QStringLiteral("p1"), photo, emptyHash}},
                                        {},
                                        receipts});
    m_controller->requestQuit();
    m_timers.advance(QuitSequence::stopLimit * 2);
    EXPECT_EQ(m_quits, 0);
    ASSERT_TRUE(waitUntil([&] { return store->runningCommand() == QStringLiteral("photo-trash-finish"); }));
    m_timers.advance(QuitSequence::stopLimit * 2);
    EXPECT_EQ(m_quits, 0);
    ASSERT_NE(store->process(), nullptr);
    EXPECT_FALSE(store->process()->terminateRequested());

    ASSERT_TRUE(waitUntil([&] { return store->process() == nullptr; }));
    m_timers.advance(QuitSequence::pollInterval);
    EXPECT_EQ(m_quits, 1);
    EXPECT_FALSE(QFile::exists(photo));
    QFile written(receipts);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("\"id\":\"p1\""));
    if (savedDataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedDataHome);
}

TEST_F(KestrelaMenuControllerTest, ABackendThatIgnoresTheStopIsGivenUpOnAfterTheLimit)
{
    const QString ignoring = m_folder.filePath(QStringLiteral("ignoring"));
    m_backend.script(QStringLiteral("sync-files"),
                     {QStringLiteral("ignoreterm ") + ignoring, QStringLiteral("sleep 5")});
    launch();
    Store *store = m_controller->store();
    store->run({QStringLiteral("sync-files")});
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(ignoring); }));
    m_controller->requestQuit();
    m_timers.advance(QuitSequence::stopLimit - std::chrono::milliseconds(1));
    EXPECT_EQ(m_quits, 0);
    EXPECT_NE(store->process(), nullptr);
    m_timers.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(m_quits, 1);
}

// Every route by which the user or the session asks the program to end, through the real event loop
// and the program's own end of it. A route that the main window vetoes leaves the loop running until
// the guard gives up with another status.
TEST_F(KestrelaMenuControllerTest, EveryRouteEndsTheRealEventLoopWithStatusZero)
{
    struct Route
    {
        const char *name;
        bool commandRunning;
        std::function<void(KestrelaMenuController &)> ask;
    };
    const QList<Route> routes{
        {"menu item", false, [](KestrelaMenuController &c) { c.actionFor(MenuCommand::quit)->trigger(); }},
        {"menu item while a command runs", true,
         [](KestrelaMenuController &c) { c.actionFor(MenuCommand::quit)->trigger(); }},
        {"key equivalent", false,
         [](KestrelaMenuController &c) {
             const QKeyCombination key = c.actionFor(MenuCommand::quit)->shortcut()[0];
             QTest::keyClick(c.mainWindow(), key.key(), key.keyboardModifiers());
         }},
        {"close button", false, [](KestrelaMenuController &c) { c.mainWindow()->close(); }},
        // What the session manager's request to end comes in as: a quit that asks the windows first.
        {"session quit", false, [](KestrelaMenuController &) { QCoreApplication::quit(); }},
    };
    m_realQuit = true;
    m_backend.script(QStringLiteral("sync-files"), {QStringLiteral("sleep 30")});
    for (const Route &route : routes) {
        SCOPED_TRACE(route.name);
        launch();
        MainWindow *window = m_controller->mainWindow();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        if (route.commandRunning) {
            m_controller->store()->run({QStringLiteral("sync-files")});
            ASSERT_TRUE(waitUntil([&] { return m_controller->store()->process() != nullptr; }));
        }
        EXPECT_EQ(runAsking(route.ask), 0);
        EXPECT_EQ(m_controller->store()->process(), nullptr);
        m_controller.reset();
    }
}

// A sheet or an alert blocks the main window, and with it the window's key equivalents and the window
// manager's close request; quitting must still end the program. The close request is the X server's
// own message to the window, so it is sent only under X11 (the ctest entry "UnderXvfb").
TEST_F(KestrelaMenuControllerTest, QuitEndsTheProgramFromEverySheet)
{
    struct Sheet
    {
        const char *name;
        std::function<void(ContentView &)> open;
        // An alert opened over the sheet, as the finder opens its comparison and its alerts.
        bool alertOver = false;
    };
    const QList<Sheet> sheets{
        {"duplicate finder", [](ContentView &v) { v.setShowDuplicates(true); }},
        {"files' links", [](ContentView &v) { v.setShowMissingFiles(true); }},
        {"storage", [](ContentView &v) { v.setShowStorage(true); }},
        {"places", [](ContentView &v) { v.setShowPlaces(true); }},
        {"removed folders", [](ContentView &v) { v.setShowArchivedRoots(true); }},
        {"alert over the duplicate finder", [](ContentView &v) { v.setShowDuplicates(true); }, true},
    };
    struct Route
    {
        const char *name;
        bool needsX11;
        std::function<void(KestrelaMenuController &)> ask;
    };
    const QList<Route> routes{
        {"quit key in the sheet", false,
         [](KestrelaMenuController &c) {
             QWidget *sheet = QApplication::activeModalWidget();
             QWidget *focus = sheet->focusWidget() ? sheet->focusWidget() : sheet;
             const QKeyCombination key = c.actionFor(MenuCommand::quit)->shortcut()[0];
             QTest::keyClick(focus, key.key(), key.keyboardModifiers());
         }},
        {"window manager closes the main window", true,
         [](KestrelaMenuController &c) {
             auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
             const X11WindowEvents::Codes atoms = X11WindowEvents::ofServer();
             xcb_client_message_event_t request{};
             request.response_type = XCB_CLIENT_MESSAGE;
             request.format = 32;
             request.window = xcb_window_t(c.mainWindow()->winId());
             request.type = atoms.protocols;
             request.data.data32[0] = atoms.deleteWindow;
             request.data.data32[1] = XCB_CURRENT_TIME;
             xcb_send_event(x11->connection(), 0, request.window, XCB_EVENT_MASK_NO_EVENT,
                            reinterpret_cast<const char *>(&request));
             xcb_flush(x11->connection());
         }},
        {"quit item of the menu bar", true,
         [](KestrelaMenuController &c) {
             QAction *quit = c.actionFor(MenuCommand::quit);
             QAction *title = menuTitleHolding(*c.menuBar(), quit);
             ASSERT_NE(title, nullptr);
             pressOnMenuTitle(*c.menuBar(), title);
             QMenu *menu = title->menu();
             ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); })) << "the menu did not open";
             QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(quit).center());
         }},
    };
    auto *x11Application = qApp->nativeInterface<QNativeInterface::QX11Application>();
    const bool x11 = x11Application && x11Application->connection();
    m_realQuit = true;
    m_withContent = true;
    for (const Route &route : routes) {
        if (route.needsX11 && !x11)
            continue;
        for (const Sheet &sheet : sheets) {
            SCOPED_TRACE(std::string(route.name) + " / " + sheet.name);
            launch();
            auto *content = qobject_cast<MainWindowContent *>(m_controller->mainWindow()->centralWidget());
            ASSERT_NE(content, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(m_controller->mainWindow()));
            sheet.open(content->controller().view());
            ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
            if (sheet.alertOver) {
                auto *alert = new QMessageBox(QMessageBox::Information, QStringLiteral("Kestrela"),
                                              QStringLiteral("Проверка"), QMessageBox::Ok,
                                              QApplication::activeModalWidget());
                alert->setWindowModality(Qt::WindowModal);
                alert->open();
                ASSERT_EQ(QApplication::activeModalWidget(), alert);
            }
            EXPECT_EQ(runAsking(route.ask), 0);
            m_controller.reset();
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        }
    }
}

// While a sheet blocks the window a click still opens its menus, but they offer only quit: the other
// items would act on the window behind the sheet. As a menu closes, its items are as they were. The
// click is the X server's own event to the window, so this runs only under X11.
TEST_F(KestrelaMenuControllerTest, MenusOpenedOverASheetOfferOnlyQuitUntilTheyClose)
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) {
        GTEST_SKIP() << "the click is an X11 event";
    }
    m_withContent = true;
    launch();
    auto *content = qobject_cast<MainWindowContent *>(m_controller->mainWindow()->centralWidget());
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_controller->mainWindow()));
    // Items that wait for the check at launch would change state while the test runs.
    ASSERT_TRUE(
        waitUntil([&] { return !m_controller->store()->syncing() && !m_controller->store()->busy(); }));
    QMenuBar *bar = m_controller->menuBar();
    const QAction *quit = m_controller->actionFor(MenuCommand::quit);
    QList<QAction *> titles;
    QHash<QAction *, bool> before;
    for (QAction *title : bar->actions()) {
        if (!title->isVisible() || !title->menu())
            continue;
        titles << title;
        // The states the menu's own checks give, as when it opens over a free window.
        Q_EMIT title->menu()->aboutToShow();
        for (QAction *item : title->menu()->actions())
            before.insert(item, item->isEnabled());
    }
    ASSERT_FALSE(titles.isEmpty());

    content->controller().view().setShowDuplicates(true);
    ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    // The finder loads its saved groups as it opens; the window is busy until they arrive.
    ASSERT_TRUE(
        waitUntil([&] { return !m_controller->store()->syncing() && !m_controller->store()->busy(); }));
    for (QAction *title : titles) {
        SCOPED_TRACE(title->text().toStdString());
        QMenu *menu = title->menu();
        pressOnMenuTitle(*bar, title);
        ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); })) << "the menu did not open";
        for (const QAction *item : menu->actions()) {
            if (!item->isSeparator()) {
                EXPECT_EQ(item->isEnabled(), item == quit) << item->text().toStdString();
            }
        }
        menu->close();
        ASSERT_TRUE(waitUntil([&] { return !menu->isVisible(); }));
        for (const QAction *item : menu->actions())
            EXPECT_EQ(item->isEnabled(), before.value(const_cast<QAction *>(item)))
                << item->text().toStdString();
    }
    // A free window's menus are its own again: nothing is held back.
    content->controller().view().setShowDuplicates(false);
    ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    QMenu *first = titles.first()->menu();
    Q_EMIT first->aboutToShow();
    for (QAction *item : first->actions())
        EXPECT_EQ(item->isEnabled(), before.value(item)) << item->text().toStdString();
}

TEST_F(KestrelaMenuControllerTest, TheMainWindowFrameIsKeptBetweenRuns)
{
    SettingsSuite standard = runtime().standardDefaults();
    MainWindow first;
    EXPECT_FALSE(first.restoreFrame(standard)); // nothing saved: centred at its first size
    EXPECT_EQ(first.centralWidget()->minimumSize(), MainWindow::minimumContentSize);
    first.resize(1100, 900);
    first.saveFrame(standard);

    MainWindow second;
    EXPECT_TRUE(second.restoreFrame(runtime().standardDefaults()));
    EXPECT_EQ(second.size(), QSize(1100, 900));
}

// On whatever screen it opens, the main window's frame lies on the screen's work area with the status
// bar in sight: a first window and one restored from a frame saved on a larger monitor alike. On a
// screen lower than the window's designed minimum, the minimum gives way to the screen.
// (Run on a large screen and on the common laptop screens of 1366×768 and 1280×720.)
TEST_F(KestrelaMenuControllerTest, TheMainWindowOpensInsideItsScreenWithTheStatusBarInSight)
{
    m_withContent = true;
    for (const bool savedOnALargerMonitor : {false, true}) {
        SCOPED_TRACE(savedOnALargerMonitor ? "a frame saved on a larger monitor" : "a first window");
        if (savedOnALargerMonitor) {
            m_controller.reset();
            MainWindow larger;
            larger.setGeometry(40, 30, 2400, 1500);
            SettingsSuite standard = runtime().standardDefaults();
            larger.saveFrame(standard);
        }
        launch();
        MainWindow *window = m_controller->mainWindow();
        auto *content = qobject_cast<MainWindowContent *>(window->centralWidget());
        ASSERT_NE(content, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        for (int pass = 0; pass < 5; ++pass)
            QApplication::processEvents();

        const QRect area = window->screen()->availableGeometry();
        const QRect frame = window->frameGeometry();
        EXPECT_GE(window->width(), window->minimumWidth());
        EXPECT_GE(window->height(), window->minimumHeight());
        EXPECT_TRUE(area.contains(frame))
            << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "×" << frame.height()
            << " on " << area.width() << "×" << area.height();
        const QWidget *status = content->statusBar();
        ASSERT_TRUE(status->isVisible());
        const QRect shown(status->mapToGlobal(QPoint()), status->size());
        EXPECT_TRUE(area.contains(shown)) << "the status bar at " << shown.y() << " to " << shown.bottom()
                                          << " on a screen to " << area.bottom();
    }
}

// The main window at the size it opens at: the photos' sort and the ticked photos' row (its count,
// "Выделить все", and once photos are ticked, one or thousands, "Снять выделение" and "В альбом…") stand in
// the heading's rows, whole, above the grid and apart from each other, with the inspector shown and hidden
// and with "Проверить связи" in the toolbar; the rest stands there too or waits in "Ещё", and no line holds a
// button alone. (Run on the laptop screens of 1366×768 and 1280×720 and under a top panel too.)
TEST_F(KestrelaMenuControllerTest, TheMainWindowOpensInsideItsScreenWithTheTickedPhotosRowInSight)
{
    MainWindowContent *content = launchShown();
    ASSERT_NE(content, nullptr);
    Store &store = *m_controller->store();
    Catalog catalog = catalogWithOnePhoto(true);
    // Enough photos that the count ticked widens the row as a whole catalog ticked does.
    for (int i = 2; i <= 200; ++i) {
        Photo photo = catalog.photos.first();
        photo.id = QStringLiteral("p%1").arg(i);
        catalog.photos << photo;
    }
    Photo gone = catalog.photos.first();
    gone.id = QStringLiteral("m1");
    catalog.missingPhotos = QList<Photo>{gone};
    store.setData(catalog);
    ASSERT_TRUE(waitUntil([&] { return !store.syncing() && !store.busy(); }));
    ContentView &view = content->controller().view();
    HeadingPanel *heading = content->heading();
    const auto settle = [] {
        for (int pass = 0; pass < 6; ++pass)
            QApplication::processEvents();
    };
    const auto nameOf = [](QWidget *control) {
        if (qobject_cast<PhotoSortButtons *>(control))
            return QStringLiteral("сортировка");
        return control->property("text").toString();
    };
    for (const bool inspector : {true, false}) {
        // The count's width is what moves the row: none, one, a catalog's all, and a large catalog's.
        for (const int tickedCount : {0, 1, 200, 10000}) {
            SCOPED_TRACE(std::string(inspector ? "the inspector shown" : "no inspector") + ", " +
                         std::to_string(tickedCount) + " ticked");
            const bool ticked = tickedCount > 0;
            QSet<QString> checked;
            for (int i = 1; i <= tickedCount; ++i)
                checked.insert(QStringLiteral("p%1").arg(i));
            view.setShowInspector(inspector);
            view.setCheckedPhotos(checked);
            settle();
            QList<QWidget *> collapsed;
            for (const GroupedActionFlow::Collapsed &item : heading->toolbar()->collapsed())
                collapsed.append(item.widget);
            QStringList inRows;
            QList<QRect> frames;
            QStringList names;
            const int gridTop = content->photosPane()->mapTo(heading->parentWidget(), QPoint()).y();
            for (int i = 0; i < heading->toolbar()->count(); ++i) {
                QWidget *control = heading->toolbar()->itemAt(i)->widget();
                if (!control || collapsed.contains(control) || !control->isVisible())
                    continue;
                const QString name = nameOf(control);
                inRows.append(name);
                const QRect frame(control->mapTo(heading, QPoint()), control->size());
                EXPECT_TRUE(heading->rect().contains(frame)) << name.toStdString() << " is cut";
                EXPECT_LE(heading->mapTo(heading->parentWidget(), frame.bottomLeft()).y(), gridTop)
                    << name.toStdString() << " is under the grid";
                for (const QRect &other : std::as_const(frames))
                    EXPECT_FALSE(other.intersects(frame)) << name.toStdString() << " stands over another";
                frames.append(frame);
                names.append(name);
            }
            QStringList wanted{QStringLiteral("сортировка"), QStringLiteral("Отмечено: %1").arg(tickedCount),
                               QStringLiteral("Выделить все")};
            if (ticked)
                wanted << QStringLiteral("Снять выделение") << QStringLiteral("В альбом…");
            for (const QString &name : wanted)
                EXPECT_TRUE(inRows.contains(name)) << name.toStdString() << " is not in the heading's rows";
            EXPECT_EQ(heading->overflowButton()->isVisible(), !collapsed.isEmpty());
            // No line of the toolbar holds a single control.
            QMap<int, QStringList> lines;
            for (qsizetype i = 0; i < frames.size(); ++i)
                lines[frames[i].center().y() / 8].append(names[i]);
            for (auto line = lines.cbegin(); line != lines.cend(); ++line)
                EXPECT_GT(line.value().size(), 1) << line.value().join(u' ').toStdString() << " stands alone";
        }
    }
}

// Every sheet of the main window opens whole on the work area of its screen, however small the screen:
// one designed larger than the room opens as large as the room and scrolls inside itself, so its last
// controls can still be reached. (Run on the laptop screens of 1366×768 and 1280×720 and under a
// desktop's top panel too.)
TEST_F(KestrelaMenuControllerTest, TheMainWindowOpensInsideItsScreenAndSoDoesEachOfItsSheets)
{
    struct Sheet
    {
        const char *name;
        std::function<void(ContentView &)> open;
        // A control at the sheet's bottom that must be in reach, none when the sheet has none of note.
        QString lastControl;
    };
    const QList<Sheet> sheets{
        {"storage", [](ContentView &v) { v.setShowStorage(true); },
         QStringLiteral("Переместить выбранные копии в Корзину…")},
        {"duplicate finder", [](ContentView &v) { v.setShowDuplicates(true); }, QStringLiteral("Закрыть")},
        {"places", [](ContentView &v) { v.setShowPlaces(true); }, {}},
        {"files' links", [](ContentView &v) { v.setShowMissingFiles(true); }, {}},
        {"removed folders", [](ContentView &v) { v.setShowArchivedRoots(true); }, {}},
        {"joint people", [](ContentView &v) { v.setShowJointPeople(true); }, {}},
        {"photo viewer",
         [](ContentView &v) {
             v.setPreview(PhotoSelection{.photo = catalogWithOnePhoto(true).photos.first()});
         },
         {}},
        // Many photos: the count beside the title is widest.
        {"batch metadata of 200 photos",
         [](ContentView &v) {
             v.setBatchMetadataDraft(
                 BatchMetadataDraft{.photos = QList<Photo>(200, catalogWithOnePhoto(true).photos.first())});
         },
         QStringLiteral("Сохранить в файлы")},
        {"album of 200 photos",
         [](ContentView &v) {
             QStringList ids;
             for (int i = 1; i <= 200; ++i)
                 ids.append(QStringLiteral("p%1").arg(i));
             v.setAlbumDraft(AlbumDraft::make(std::nullopt, ids));
         },
         {}},
        {"people album", [](ContentView &v) { v.setPeopleAlbumDraft(PeopleAlbumDraft{}); }, {}},
        {"folder group", [](ContentView &v) { v.setGroupDraft(FolderGroupDraft{}); }, {}},
        {"person's rename",
         [](ContentView &v) {
             v.setEditPerson(Person{.id = QStringLiteral("h1"), .name = QStringLiteral("Анна")});
         },
         {}},
        {"merge of people", [](ContentView &v) { v.setShowMergePeople(true); }, {}},
        {"photo's rename",
         [](ContentView &v) { v.setRenamePhoto(catalogWithOnePhoto(true).photos.first()); },
         {}},
        {"records' purge",
         [](ContentView &v) {
             v.setPurgeRequest(CatalogPurgeRequest{
                 .photoIDs = {QStringLiteral("p1")}, .title = QStringLiteral("IMG_0001.jpg"), .count = 1});
         },
         {}},
        {"delete of 200 photos",
         [](ContentView &v) {
             v.setDeletePhotosDraft(
                 DeletePhotosDraft{.photos = QList<Photo>(200, catalogWithOnePhoto(true).photos.first())});
         },
         {}},
    };
    MainWindowContent *content = launchShown();
    ASSERT_NE(content, nullptr);
    Store &store = *m_controller->store();
    Catalog catalog = catalogWithOnePhoto(true);
    for (int i = 1; i <= 3; ++i)
        catalog.people.append(
            Person{.id = QStringLiteral("h%1").arg(i), .name = QStringLiteral("Человек %1").arg(i)});
    store.setData(catalog);
    ASSERT_TRUE(waitUntil([&] { return !store.syncing() && !store.busy(); }));
    StorageInfo report;
    report.policy = StoragePolicy{true, 3, 536870912};
    report.token = QStringLiteral("t1");
    store.setStorageInfo(report);
    const QRect area = m_controller->mainWindow()->screen()->availableGeometry();
    for (const Sheet &sheet : sheets) {
        SCOPED_TRACE(sheet.name);
        sheet.open(content->controller().view());
        ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
        QWidget *opened = QApplication::activeModalWidget();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(opened));
        for (int pass = 0; pass < 5; ++pass)
            QApplication::processEvents();
        const QRect frame = opened->frameGeometry();
        EXPECT_TRUE(area.contains(frame))
            << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "×" << frame.height()
            << " on " << area.x() << "," << area.y() << " " << area.width() << "×" << area.height();
        // Its title whole: as wide as its text or wrapped, and as tall as its lines.
        for (const QLabel *title : opened->findChildren<QLabel *>(QStringLiteral("title"))) {
            if (!title->isVisibleTo(opened))
                continue;
            if (title->wordWrap())
                EXPECT_GE(title->height(), title->heightForWidth(title->width())) << "the title is cut";
            else
                EXPECT_GE(title->width(), title->sizeHint().width()) << "the title is cut";
        }
        if (!sheet.lastControl.isEmpty()) {
            QAbstractButton *control = nullptr;
            for (QAbstractButton *button : opened->findChildren<QAbstractButton *>())
                if (button->text() == sheet.lastControl && button->isVisibleTo(opened))
                    control = button;
            ASSERT_NE(control, nullptr) << sheet.lastControl.toStdString();
            // Scrolled to, as the user would, through every scrolling area it lies in.
            for (QWidget *up = control->parentWidget(); up && up != opened; up = up->parentWidget())
                if (auto *scroll = qobject_cast<QScrollArea *>(up))
                    scroll->ensureWidgetVisible(control);
            QApplication::processEvents();
            const QRect shown(control->mapToGlobal(QPoint()), control->size());
            EXPECT_TRUE(!control->visibleRegion().isEmpty() && frame.contains(shown) && area.contains(shown))
                << sheet.lastControl.toStdString() << " at " << shown.y() << " to " << shown.bottom()
                << " in a sheet to " << frame.bottom();
        }
        // A sheet that reads something as it opens (the merge's backup policy) closes once it has.
        ASSERT_TRUE(waitUntil([&] { return !store.busy(); }));
        opened->close();
        ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    }
}

// The window's minimum changes while it is open: the strip of a backup and of a restore comes and
// goes over a sidebar full of albums and people. Through all of it the window's frame stays whole on
// its screen's work area, and its menu bar, the heading and the status bar stay in sight. (Run on a
// large screen and on the common laptop screens of 1366×768 and 1280×720, where the window is lower
// than its designed minimum.)
TEST_F(KestrelaMenuControllerTest, TheMainWindowOpensInsideItsScreenAndStaysThereThroughABackupAndARestore)
{
    const QString release = m_folder.filePath(QStringLiteral("release"));
    for (const char *command : {"save-backup", "restore"})
        m_backend.script(QString::fromLatin1(command),
                         {QStringLiteral("print {\"progress\":\"Копирую базу…\",\"progressDone\":1,"
                                         "\"progressTotal\":4}"),
                          QStringLiteral("waitfile %1 30").arg(release), QStringLiteral("exit 0")});
    MainWindowContent *content = launchShown();
    ASSERT_NE(content, nullptr);
    MainWindow *window = m_controller->mainWindow();
    Catalog catalog = catalogWithOnePhoto(true);
    catalog.albums = QList<Album>();
    for (int i = 1; i <= 6; ++i) {
        const QString id = QStringLiteral("%1").arg(i);
        catalog.albums->append(Album{.id = QStringLiteral("a") + id,
                                     .name = QStringLiteral("Альбом ") + id,
                                     .photos = {QStringLiteral("p1")}});
        catalog.people.append(
            Person{.id = QStringLiteral("h") + id, .name = QStringLiteral("Человек ") + id});
    }
    m_controller->store()->setData(catalog);
    Store &store = *m_controller->store();
    ASSERT_TRUE(waitUntil([&] { return !store.syncing() && !store.busy(); }));
    const auto settle = [] {
        for (int pass = 0; pass < 5; ++pass)
            QApplication::processEvents();
    };
    const auto expectInSight = [&](const char *moment) {
        SCOPED_TRACE(moment);
        settle();
        const QRect area = window->screen()->availableGeometry();
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(area.contains(frame))
            << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "×" << frame.height()
            << " on " << area.width() << "×" << area.height();
        for (const QWidget *part : {static_cast<const QWidget *>(window->menuBar()),
                                    static_cast<const QWidget *>(content->heading()),
                                    static_cast<const QWidget *>(content->statusBar())}) {
            const QRect shown(part->mapToGlobal(QPoint()), part->size());
            EXPECT_TRUE(part->isVisible() && area.contains(shown))
                << part->metaObject()->className() << " at " << shown.y() << " to " << shown.bottom()
                << " on a screen to " << area.bottom();
        }
    };
    expectInSight("the catalog shown");
    const QSize before = window->frameGeometry().size();
    for (const auto &[command, flag] :
         {std::pair{"save-backup", &Store::savingCopy}, std::pair{"restore", &Store::restoringCopy}}) {
        SCOPED_TRACE(command);
        QFile::remove(release);
        store.run({QString::fromLatin1(command), m_folder.filePath(QStringLiteral("copy"))});
        ASSERT_TRUE(waitUntil([&] { return (store.*flag)(); }));
        ASSERT_TRUE(waitUntil([&] { return content->findChild<QWidget *>("backupProgress")->isVisible(); }));
        expectInSight("the strip shown");
        QFile file(release);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ASSERT_TRUE(waitUntil([&] { return !(store.*flag)() && !store.busy(); }));
        expectInSight("the strip gone");
        EXPECT_EQ(window->frameGeometry().size(), before) << "the window kept its size";
    }
}

// A person whose name is one long word, opened: the heading names the person on one line cut short with
// the whole name in its tooltip, and neither the window nor its minimum grows wider.
TEST_F(KestrelaMenuControllerTest, APersonsNameOfAnyLengthNeverWidensTheWindow)
{
    MainWindowContent *content = launchShown();
    ASSERT_NE(content, nullptr);
    MainWindow *window = m_controller->mainWindow();
    const QString name = QString(150, u'Ж');
    Catalog catalog = catalogWithOnePhoto(true);
    catalog.people = {Person{.id = QStringLiteral("h1"), .name = name}};
    catalog.faces = {Face{.id = QStringLiteral("f1"),
                          .photo = QStringLiteral("p1"),
                          .person = QStringLiteral("h1"),
                          .confirmed = 1}};
    m_controller->store()->setData(catalog);
    ASSERT_TRUE(
        waitUntil([&] { return !m_controller->store()->syncing() && !m_controller->store()->busy(); }));
    const auto settle = [] {
        for (int pass = 0; pass < 5; ++pass)
            QApplication::processEvents();
    };
    settle();
    const int width = window->frameGeometry().width();
    const int least = window->minimumWidth();
    content->controller().people().goToPerson(QStringLiteral("h1"), false);
    settle();
    ASSERT_EQ(content->controller().view().selectedPerson(), QStringLiteral("h1"));
    EXPECT_EQ(window->frameGeometry().width(), width);
    EXPECT_EQ(window->minimumWidth(), least);
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));
    const ElidedLineLabel *title = content->heading()->title();
    EXPECT_EQ(title->fullText(), name);
    EXPECT_LT(title->text().size(), name.size()) << "cut short";
    EXPECT_TRUE(QString(title->toolTip()).remove(QChar(0x200B)).contains(name)) << "the whole name";
    EXPECT_LE(title->geometry().right(), content->heading()->width());
}

// At its first size, in the program's own style and font and with the inspector shown, the window
// leaves the grid room for whole rows of cards of the default size under the heading; ticking photos
// brings their actions without moving the rows.
TEST_F(KestrelaMenuControllerTest, TheFirstWindowShowsWholeRowsOfPhotosAndTickingKeepsThemStill)
{
    MainWindowContent *content = launchShown();
    ASSERT_NE(content, nullptr);
    Catalog catalog = catalogWithOnePhoto(true);
    for (int i = 2; i <= 40; ++i) {
        Photo photo = catalog.photos.first();
        photo.id = QStringLiteral("p%1").arg(i);
        photo.rel = QStringLiteral("2024/снимок %1.jpg").arg(i);
        catalog.photos << photo;
    }
    m_controller->store()->setData(catalog);
    const auto settle = [] {
        for (int pass = 0; pass < 5; ++pass)
            QApplication::processEvents();
    };
    // The check of the folders at launch has ended: its line shows the summary again.
    ASSERT_TRUE(
        waitUntil([&] { return !m_controller->store()->syncing() && !m_controller->store()->busy(); }));
    settle();
    ContentView &view = content->controller().view();
    ASSERT_EQ(content->size(), MainWindow::initialContentSize);
    ASSERT_TRUE(view.showInspector());
    ASSERT_EQ(view.size(), 190);

    const QWidget *viewport = content->photosPane()->grid()->viewport();
    const double card = PhotoCardGeometry::cardHeight(view.size(), false);
    const double rows = 2;
    EXPECT_GE(viewport->height(),
              PhotoGridLayout::padding + rows * card + (rows - 1) * PhotoGridLayout::rowSpacing)
        << "heading " << content->heading()->height() << ", grid " << viewport->height() << ", content "
        << content->height();

    const int heading = content->heading()->height();
    QPushButton *selectAll = content->heading()->button(QStringLiteral("Выделить все"));
    ASSERT_TRUE(selectAll);
    const QRect selectAllFrame = selectAll->geometry();
    view.setCheckedPhotos({QStringLiteral("p1"), QStringLiteral("p2")});
    settle();
    QPushButton *toAlbum = content->heading()->button(QStringLiteral("В альбом…"));
    ASSERT_TRUE(toAlbum);
    EXPECT_EQ(content->heading()->height(), heading);
    EXPECT_EQ(selectAll->geometry(), selectAllFrame);
    EXPECT_EQ(toAlbum->geometry().top(), selectAll->geometry().top()) << "in the room kept beside it";
    view.setCheckedPhotos({});
    settle();
    EXPECT_EQ(content->heading()->height(), heading);
}

TEST(QuitSequence, FilesInFlightComeFirstThenTheRunningCommand)
{
    const struct
    {
        QuitState state;
        QuitStep step;
    } cases[] = {
        {{false, false, false}, QuitStep::quit},
        {{true, false, false}, QuitStep::stopCommand},
        {{true, true, false}, QuitStep::waitForFiles},
        {{false, false, true}, QuitStep::waitForFiles},
        {{false, true, true}, QuitStep::waitForFiles},
        // The records of files already in the Trash are dropped by the running command: never cut.
        {{true, false, false, true}, QuitStep::waitForFiles},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nextQuitStep(c.state), c.step);
}
