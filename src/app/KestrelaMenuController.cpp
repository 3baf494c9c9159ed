#include "app/KestrelaMenuController.h"

#include "app/AboutText.h"
#include "app/MainWindow.h"
#include "app/QuitSequence.h"
#include "app/SettingsWindow.h"
#include "kit/AppearanceController.h"
#include "kit/KeyboardShortcutMonitor.h"
#include "kit/SymbolPainter.h"
#include "model/CanonicalText.h"
#include "store/AppRuntime.h"
#include "store/Store.h"
#include "window/HelpPage.h"
#include "window/KestrelaNotifications.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int kQuitPollMs = 100;
// A backend that ignores the stop request must not keep the program from ending.
constexpr int kQuitStopLimitMs = 10000;

QFont rootFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(16);
    return font;
}

} // namespace

KestrelaMenuController::KestrelaMenuController(ApplicationSetup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup))
{
    if (!m_setup.runtime)
        m_setup.runtime = [] { return AppRuntime::current(); };
    if (!m_setup.openUrl)
        m_setup.openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    if (!m_setup.runAlert)
        m_setup.runAlert = [](QMessageBox &alert) { alert.exec(); };
    if (!m_setup.quitApplication)
        m_setup.quitApplication = [] { QCoreApplication::quit(); };
}

KestrelaMenuController::~KestrelaMenuController()
{
    QObject::disconnect(m_settingsObserver);
    if (m_keyboard)
        qApp->removeEventFilter(m_keyboard);
    // Windows go before the store they show.
    m_settingsWindow.reset();
    m_mainWindow.reset();
}

QMenuBar *KestrelaMenuController::menuBar() const
{
    return m_menuBar;
}

Store *KestrelaMenuController::store() const
{
    return m_store;
}

// ---- launch ----

void KestrelaMenuController::applicationDidFinishLaunching()
{
    applyStoredAppearance();

    m_applicationStore = m_setup.makeStore ? m_setup.makeStore() : std::make_unique<Store>();

    m_mainWindow = std::make_unique<MainWindow>();
    configure(m_applicationStore.get(), m_mainWindow->menuBar());

    const AppRuntime runtime = m_setup.runtime();
    m_mainWindow->setWindowTitle(runtime.windowTitle());
    m_mainWindow->setFont(rootFont(m_mainWindow->font()));
    // The larger default font is for the window's content; the menu bar keeps the desktop's.
    m_mainWindow->menuBar()->setFont(QApplication::font(m_mainWindow->menuBar()));
    if (m_setup.makeMainContent)
        m_mainWindow->setContent(m_setup.makeMainContent(*m_applicationStore));
    m_mainWindow->restoreFrame(runtime.standardDefaults());
    connect(m_mainWindow.get(), &MainWindow::closeRequested, this, &KestrelaMenuController::requestQuit);
    // The session may end the program without asking; the window's frame is kept all the same.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &KestrelaMenuController::saveFrame);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            applicationDidBecomeActive();
    });

    m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();

    m_setup.updates.confirmLaunch();
    updates().setCanRestart([this] { return canRestart(); });
    updates().start();
}

void KestrelaMenuController::applyStoredAppearance()
{
    if (!m_appearance) {
        AppearanceController::DesktopScheme desktop;
        if (m_setup.desktopColorScheme)
            desktop = m_setup.desktopColorScheme;
        m_appearance = new AppearanceController(desktop, this);
    }
    m_appearance->applyStored(storedAppearance());
}

std::optional<QString> KestrelaMenuController::storedAppearance() const
{
    const QVariant stored = m_setup.runtime().defaults().value(kestrelaAppearancePreferenceKey.toString());
    if (!stored.isValid())
        return std::nullopt;
    return stored.toString();
}

void KestrelaMenuController::configure(Store *store, QMenuBar *menuBar)
{
    m_store = store;
    if (!menuBarInPlace(menuBar))
        buildMenuBar(menuBar);
    if (!m_settingsObserver) {
        QPointer<KestrelaMenuController> self = this;
        m_settingsObserver =
            connect(&KestrelaNotifications::instance(), &KestrelaNotifications::openSettings, this, [self] {
                if (self)
                    self->showSettings();
            });
    }
    if (!m_keyboard) {
        m_keyboard = new KeyboardShortcutMonitor(this);
        qApp->installEventFilter(m_keyboard);
    }
    if (m_store) {
        for (auto signal : {&Store::busyChanged, &Store::syncingChanged, &Store::recyclingChanged,
                            &Store::undoTitleChanged}) {
            connect(m_store, signal, this, &KestrelaMenuController::validateShortcutItems,
                    Qt::UniqueConnection);
        }
    }
    validateShortcutItems();
}

bool KestrelaMenuController::menuBarInPlace(QMenuBar *menuBar) const
{
    if (!m_menuBar || m_menuBar != menuBar)
        return false;
    QStringList titles;
    for (const QAction *top : menuBar->actions()) {
        if (top->isVisible())
            titles << top->text();
    }
    return titles == MenuBarLayout::visibleTitles();
}

void KestrelaMenuController::buildMenuBar(QMenuBar *menuBar)
{
    menuBar->clear();
    m_items.clear();
    for (const MenuSpec &spec : MenuBarLayout::menus()) {
        QMenu *menu = menuBar->addMenu(spec.title);
        menu->setTitle(spec.title);
        QList<MenuItemSpec> delegateItems;
        for (const MenuItemSpec &item : spec.items) {
            if (item.isSeparator()) {
                menu->addSeparator();
                continue;
            }
            QAction *action = menu->addAction(item.title);
            if (!item.key.isEmpty()) {
                action->setShortcut(item.key.keySequence());
                // Menu key equivalents work in every window of the application, as on the design's
                // platform; the key monitor still sees keys first.
                action->setShortcutContext(Qt::ApplicationShortcut);
            }
            if (item.action)
                action->setData(rawValue(*item.action));
            m_items.insert(action, item);
            connect(action, &QAction::triggered, this, [this, item] { trigger(item); });
            if (item.targetsDelegate())
                delegateItems << item;
        }
        connect(menu, &QMenu::aboutToShow, this, [this, delegateItems] { validateMenu(delegateItems); });
        if (spec.hidden) {
            menu->menuAction()->setVisible(false);
            // A hidden menu's shortcuts still have to reach the windows.
            if (QWidget *window = menuBar->window())
                window->addActions(menu->actions());
        }
    }
    m_menuBar = menuBar;
}

QAction *KestrelaMenuController::actionFor(MenuCommand command,
                                           std::optional<KestrelaMenuAction> action) const
{
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (it.value().command == command && it.value().action == action)
            return it.key();
    }
    return nullptr;
}

// ---- validation ----

namespace {

bool needsMenuPhotos(const MenuItemSpec &item)
{
    return item.command == MenuCommand::forward;
}

} // namespace

MenuValidationState KestrelaMenuController::validationState(bool withMenuPhotos) const
{
    MenuValidationState state;
    if (!m_store)
        return state;
    state.hasStore = true;
    state.busy = m_store->busy();
    state.syncing = m_store->syncing();
    state.recycling = m_store->recycling();
    state.undoTitle = m_store->undoTitle();
    const QStringList &ids = m_store->menuPhotoIDs();
    if (!withMenuPhotos || ids.isEmpty())
        return state;
    // The menu's photos are few; one pass over the catalog finds them and their folders.
    const Catalog &catalog = m_store->data();
    QHash<QString, const Photo *> photos;
    for (const QString &id : ids)
        photos.insert(CanonicalText::key(id), nullptr);
    for (const Photo &photo : catalog.photos) {
        const auto it = photos.find(CanonicalText::key(photo.id));
        if (it != photos.end() && !it.value())
            it.value() = &photo;
    }
    QHash<QString, bool> rootsOnline;
    for (const Root &root : catalog.roots)
        rootsOnline.insert(CanonicalText::key(root.id), root.online);
    for (const QString &id : ids) {
        const Photo *photo = photos.value(CanonicalText::key(id));
        if (!photo)
            continue;
        MenuValidationState::Photo entry;
        entry.folderOnline = rootsOnline.value(CanonicalText::key(photo->root), false);
        entry.needsReview = photo->needsReview.value_or(false);
        state.menuPhotos << entry;
    }
    return state;
}

MenuItemValidation KestrelaMenuController::validate(const MenuItemSpec &item) const
{
    if (!item.targetsDelegate())
        return {true, std::nullopt};
    return validateMenuItem(item, validationState(needsMenuPhotos(item)));
}

void KestrelaMenuController::validateMenu(const QList<MenuItemSpec> &items)
{
    const MenuValidationState state =
        validationState(std::any_of(items.begin(), items.end(), needsMenuPhotos));
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (!items.contains(it.value()))
            continue;
        const MenuItemValidation result = validateMenuItem(it.value(), state);
        it.key()->setEnabled(result.enabled);
        if (result.title)
            it.key()->setText(*result.title);
    }
}

void KestrelaMenuController::validateShortcutItems()
{
    // Items with a key equivalent must be right before their menu is ever opened.
    QList<MenuItemSpec> keyed;
    for (const MenuItemSpec &item : m_items) {
        if (!item.key.isEmpty() && item.targetsDelegate())
            keyed << item;
    }
    validateMenu(keyed);
}

void KestrelaMenuController::trigger(const MenuItemSpec &item)
{
    // A key equivalent may fire after the state changed since the last validation.
    if (!validate(item).enabled)
        return;
    switch (item.command) {
    case MenuCommand::about:
        about();
        break;
    case MenuCommand::settings:
        showSettings();
        break;
    case MenuCommand::quit:
        requestQuit();
        break;
    case MenuCommand::undoLast:
        undoLast();
        break;
    case MenuCommand::forward:
        if (item.action)
            performMenuAction(*item.action);
        break;
    case MenuCommand::addFolders:
        addFolders();
        break;
    case MenuCommand::sync:
        sync();
        break;
    case MenuCommand::backup:
        backup();
        break;
    case MenuCommand::guide:
        guide();
        break;
    case MenuCommand::minimizeWindow:
        if (QWidget *window = QApplication::activeWindow())
            window->showMinimized();
        break;
    case MenuCommand::closeWindow:
        if (QWidget *window = QApplication::activeWindow())
            window->close();
        break;
    case MenuCommand::toggleFullScreen:
        KeyboardShortcutMonitor::toggleFullScreen(QApplication::activeWindow());
        break;
    case MenuCommand::separator:
        break;
    }
}

// ---- handlers ----

void KestrelaMenuController::undoLast()
{
    if (m_store)
        m_store->run({QStringLiteral("undo")}, false);
}

void KestrelaMenuController::sync()
{
    if (m_store)
        m_store->run({QStringLiteral("sync-files")}, false);
}

void KestrelaMenuController::addFolders()
{
    if (m_store)
        m_store->add();
}

void KestrelaMenuController::backup()
{
    if (m_store)
        m_store->backup();
}

void KestrelaMenuController::performMenuAction(KestrelaMenuAction action)
{
    KestrelaNotifications::instance().postMenuAction(action);
}

// ---- windows, alerts, help ----

void KestrelaMenuController::reopen()
{
    if (!m_mainWindow)
        return;
    if (m_mainWindow->isMinimized())
        m_mainWindow->showNormal();
    else
        m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}

void KestrelaMenuController::applicationDidBecomeActive()
{
    updates().presentPending();
}

void KestrelaMenuController::showSettings()
{
    if (!m_applicationStore)
        return;
    if (!m_settingsWindow) {
        QWidget *content =
            m_setup.makeSettingsContent ? m_setup.makeSettingsContent(*m_applicationStore) : nullptr;
        m_settingsWindow = std::make_unique<SettingsWindow>(content);
        m_settingsWindow->setFont(rootFont(m_settingsWindow->font()));
    }
    m_settingsWindow->bringForward();
}

std::unique_ptr<QMessageBox> KestrelaMenuController::makeAboutAlert() const
{
    auto alert = std::make_unique<QMessageBox>(m_mainWindow.get());
    alert->setWindowTitle(QStringLiteral("Kestrela"));
    alert->setIconPixmap(SymbolPainter::applicationIcon().pixmap(64, 64));
    alert->setText(QStringLiteral("Kestrela"));
    alert->setInformativeText(
        aboutInformativeText(m_setup.manifest.text(QStringLiteral("CFBundleShortVersionString")),
                             m_setup.manifest.text(QStringLiteral("CFBundleVersion")),
                             m_setup.manifest.text(QStringLiteral("NSHumanReadableCopyright"))));
    QPushButton *done = alert->addButton(QStringLiteral("Готово"), QMessageBox::AcceptRole);
    alert->addButton(QStringLiteral("Проверить обновление"), QMessageBox::ActionRole);
    alert->setDefaultButton(done);
    alert->setEscapeButton(done);
    return alert;
}

void KestrelaMenuController::about()
{
    const std::unique_ptr<QMessageBox> alert = makeAboutAlert();
    m_setup.runAlert(*alert);
    if (alert->clickedButton() && alert->clickedButton()->text() == QStringLiteral("Проверить обновление"))
        updates().check(true);
}

QString KestrelaMenuController::helpPagePath() const
{
    return HelpPage::path(m_setup.resourcesFolder);
}

void KestrelaMenuController::guide()
{
    HelpPage::open(helpPagePath(), m_setup.openUrl);
}

// ---- updates and quitting ----

ApplicationUpdates &KestrelaMenuController::updates()
{
    if (!m_updates)
        m_updates = m_setup.updates.makeUpdates();
    return *m_updates;
}

bool KestrelaMenuController::canRestart() const
{
    if (!m_store)
        return false;
    return !m_store->process() && !m_store->busy() && !m_store->syncing() && !m_store->recycling();
}

void KestrelaMenuController::releaseStore()
{
    m_applicationStore.reset();
}

void KestrelaMenuController::requestQuit()
{
    if (m_quitting)
        return;
    m_quitting = true;
    if (m_store) {
        for (auto signal : {&Store::busyChanged, &Store::syncingChanged, &Store::recyclingChanged,
                            &Store::copyingPhotosChanged})
            connect(m_store, signal, this, &KestrelaMenuController::continueQuit);
    }
    continueQuit();
}

void KestrelaMenuController::continueQuit()
{
    if (!m_quitting)
        return;
    QuitState state;
    if (m_store) {
        state.processRunning = m_store->process() != nullptr;
        state.recycling = m_store->recycling();
        state.copyingPhotos = m_store->copyingPhotos();
    }
    switch (nextQuitStep(state)) {
    case QuitStep::waitForFiles:
        m_store->setStatus(QStringLiteral("Kestrela закроется, когда закончится работа с файлами."));
        return;
    case QuitStep::stopCommand:
        if (!m_stoppedProcess)
            QTimer::singleShot(kQuitStopLimitMs, this, &KestrelaMenuController::finishQuit);
        if (m_store->process() != m_stoppedProcess) {
            m_stoppedProcess = m_store->process();
            m_store->terminateProcess();
        }
        // The end of the process arrives through the store; look again shortly in any case.
        QTimer::singleShot(kQuitPollMs, this, &KestrelaMenuController::continueQuit);
        return;
    case QuitStep::quit:
        finishQuit();
        return;
    }
}

void KestrelaMenuController::saveFrame()
{
    if (!m_mainWindow)
        return;
    SettingsSuite standard = m_setup.runtime().standardDefaults();
    m_mainWindow->saveFrame(standard);
}

void KestrelaMenuController::finishQuit()
{
    // The store's signals and the poll may both find the way clear; the program ends once.
    if (m_quitFinished)
        return;
    m_quitFinished = true;
    saveFrame();
    Q_EMIT quitting();
    m_setup.quitApplication();
}
