#include "app/KestrelaMenuController.h"

#include "app/AboutText.h"
#include "app/BlockedMenuBar.h"
#include "app/BlockedWindowQuit.h"
#include "app/KestrelaMenuBar.h"
#include "app/MainWindow.h"
#include "app/QuitSequence.h"
#include "app/SettingsWindow.h"
#include "kit/AppearanceController.h"
#include "kit/FrameChangeWatcher.h"
#include "kit/KeyboardShortcutMonitor.h"
#include "kit/SymbolPainter.h"
#include "store/AppRuntime.h"
#include "store/Store.h"
#include "store/TimerSource.h"
#include "window/HelpPage.h"
#include "window/KestrelaNotifications.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>

namespace {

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
        // Not quit(): in Qt 6 that asks every window to close first, and any window may refuse.
        m_setup.quitApplication = [] { QCoreApplication::exit(0); };
    if (!m_setup.timers)
        m_setup.timers = &QtTimerSource::shared();
    m_menu = new KestrelaMenuBar(this);
    connect(m_menu, &KestrelaMenuBar::chosen, this, &KestrelaMenuController::trigger);
    m_quit = new QuitSequence(*m_setup.timers, this);
    connect(m_quit, &QuitSequence::finished, this, &KestrelaMenuController::finishQuit);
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
    return m_menu->menuBar();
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
    new FrameChangeWatcher(*m_mainWindow, QtTimerSource::shared(), [this] { saveFrame(); });
    connect(m_mainWindow.get(), &MainWindow::closeRequested, this, &KestrelaMenuController::requestQuit);
    QAction *quit = actionFor(MenuCommand::quit, std::nullopt);
    new BlockedWindowQuit(
        *m_mainWindow, quit ? quit->shortcut() : QKeySequence(), [this] { requestQuit(); },
        m_mainWindow.get());
    if (quit)
        new BlockedMenuBar(*m_mainWindow->menuBar(), *quit, m_mainWindow.get());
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
    m_menu->install(menuBar);
    m_menu->setStore(m_store);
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
}

QAction *KestrelaMenuController::actionFor(MenuCommand command,
                                           std::optional<KestrelaMenuAction> action) const
{
    return m_menu->actionFor(command, action);
}

MenuValidationState KestrelaMenuController::validationState(bool withMenuPhotos) const
{
    return m_menu->validationState(withMenuPhotos);
}

MenuItemValidation KestrelaMenuController::validate(const MenuItemSpec &item) const
{
    return m_menu->validate(item);
}

void KestrelaMenuController::trigger(const MenuItemSpec &item)
{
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
    if (alert->clickedButton() && alert->buttonRole(alert->clickedButton()) == QMessageBox::ActionRole)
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
    m_quit->request(m_store);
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
    saveFrame();
    if (m_mainWindow)
        m_mainWindow->allowClosing();
    Q_EMIT quitting();
    m_setup.quitApplication();
}
