/*
 * Ties the application's parts together: it owns the store, opens the windows, fills the menu bar
 * and routes each chosen item to the part that carries it out. Launch runs in a fixed order, since
 * each step uses what the one before made: appearance, store, main window, menus, placement, quit
 * handling, updates. Most other methods are thin forwards to those parts. The store in use is set
 * by configure(), while ownership of the launch store stays in a separate member.
 */
#include "app/KestrelaMenuController.h"

#include "app/ApplicationQuit.h"
#include "app/ApplicationWindows.h"
#include "app/ChoiceWheelGuard.h"
#include "app/KestrelaMenuBar.h"
#include "app/MainWindow.h"
#include "kit/AppearanceController.h"
#include "kit/KeyboardShortcutMonitor.h"
#include "store/AppRuntime.h"
#include "store/PerformanceTrace.h"
#include "store/Store.h"
#include "store/TimerSource.h"
#include "window/KestrelaNotifications.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenuBar>
#include <QMessageBox>

namespace {

// Fills the hooks left empty, so the code that calls them needs no check. The hooks makeStore and
// desktopColorScheme are not filled here; they are tested where they are used.
ApplicationSetup withDefaults(ApplicationSetup setup)
{
    if (!setup.runtime)
        setup.runtime = [] { return AppRuntime::current(); };
    if (!setup.openUrl)
        setup.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    if (!setup.runAlert)
        setup.runAlert = [](QMessageBox &alert) { alert.exec(); };
    if (!setup.quitApplication)
        // Not quit(): in Qt 6 that asks every window to close first, and any window may refuse.
        setup.quitApplication = [] { QCoreApplication::exit(0); };
    // Must not stay null: the constructor dereferences it for ApplicationQuit.
    if (!setup.timers)
        setup.timers = &QtTimerSource::shared();
    return setup;
}

} // namespace

// Builds the parts and connects them, but opens no window and makes no store; that waits for
// applicationDidFinishLaunching().
KestrelaMenuController::KestrelaMenuController(ApplicationSetup setup, QObject *parent)
    : QObject(parent), m_setup(withDefaults(std::move(setup))), m_storeCommands(m_store),
      m_aboutAndHelp(m_setup.manifest, m_setup.resourcesFolder, m_setup.openUrl, m_setup.runAlert),
      m_updates(m_setup.updates, m_store),
      m_windows(new ApplicationWindows(
          {m_setup.runtime, m_setup.makeMainContent, m_setup.makeSettingsContent}, this)),
      m_quit(new ApplicationQuit(m_store, *m_setup.timers, *m_windows, m_setup.quitApplication, this))
{
    m_menu = new KestrelaMenuBar(this);
    connect(m_menu, &KestrelaMenuBar::chosen, this, &KestrelaMenuController::trigger);
    connect(m_quit, &ApplicationQuit::quitting, this, &KestrelaMenuController::quitting);
}

KestrelaMenuController::~KestrelaMenuController()
{
    // The sender is a shared instance rather than a part of this object, so the connection is cut
    // before anything here is torn down.
    QObject::disconnect(m_settingsObserver);
    // The monitor exists only once configure() has run.
    if (m_keyboard)
        qApp->removeEventFilter(m_keyboard);
    // Windows go before the store they show.
    m_windows->close();
}

void KestrelaMenuController::applicationDidFinishLaunching()
{
    // Comes before any window exists, so the first one opens in the stored appearance.
    applyStoredAppearance();
    ChoiceWheelGuard::install();

    // The windows and the menu bar below are given this store, so it has to exist first.
    m_applicationStore = m_setup.makeStore ? m_setup.makeStore() : std::make_unique<Store>();

    MainWindow &window = m_windows->openMainWindow(*m_applicationStore);
    // The menu bar belongs to the main window, so the window has to be open by now.
    configure(m_applicationStore.get(), window.menuBar());
    // Placed once the menu bar holds its menus, so a first window's content gets its whole default size.
    m_windows->placeMainWindow();
    // Needs configure() to have run: until the items are built, actionFor() finds no quit item and
    // returns nullptr.
    m_quit->watch(window, actionFor(MenuCommand::quit, std::nullopt));
    // Only a change to the active state counts; going inactive or hidden does nothing.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            applicationDidBecomeActive();
    });
    m_windows->bringMainWindowForward();
    PerformanceTrace::record(QStringLiteral("window-shown"));

    m_updates.start();
}

// Can run again after launch: the controller is made on the first call and reused afterwards, with
// the preference read afresh each time.
void KestrelaMenuController::applyStoredAppearance()
{
    if (!m_appearance) {
        // Stays default-constructed when the setup brings no hook for the desktop's scheme.
        AppearanceController::DesktopScheme desktop;
        if (m_setup.desktopColorScheme)
            desktop = m_setup.desktopColorScheme;
        m_appearance = new AppearanceController(desktop, this);
    }
    m_appearance->applyStored(storedAppearance());
}

// Tells a preference never stored, which gives no value, from one stored as an empty string, which
// comes back as that string.
std::optional<QString> KestrelaMenuController::storedAppearance() const
{
    const QVariant stored = m_setup.runtime().defaults().value(kestrelaAppearancePreferenceKey.toString());
    if (!stored.isValid())
        return std::nullopt;
    return stored.toString();
}

// May be called again with another store or menu bar. Those two are replaced, while the settings
// connection and the keyboard monitor are made once: a second connection would call showSettings()
// twice for one notification.
void KestrelaMenuController::configure(Store *store, QMenuBar *menuBar)
{
    m_store = store;
    // Installed before the store is set, so setStore() finds the items with keys and can enable
    // them for the new store.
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
        // On the application rather than one window, so the monitor sees keys meant for any of
        // them.
        qApp->installEventFilter(m_keyboard);
    }
}

// Menu choices arrive through the menu bar's chosen signal, which is emitted only after the item
// is validated again. No state is therefore checked here.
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
        // A forwarded item without an action is ignored.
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
        // There is no active window while another application has the focus; the command then does
        // nothing. Otherwise it acts on whichever window is active, settings included.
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
    // The menu bar adds separators without connecting them, so choosing from a menu never leads
    // here.
    case MenuCommand::separator:
        break;
    }
}

void KestrelaMenuController::reopen()
{
    m_windows->bringMainWindowForward();
}

void KestrelaMenuController::applicationDidBecomeActive()
{
    updates().presentPending();
}

void KestrelaMenuController::showSettings()
{
    // Uses the owned store, not the one given to configure(): before launch has made it, or after
    // releaseStore(), the request is ignored.
    if (m_applicationStore)
        m_windows->showSettings(*m_applicationStore);
}

void KestrelaMenuController::about()
{
    // An update check follows only when runAbout() returns true.
    if (m_aboutAndHelp.runAbout(mainWindow()))
        updates().check(true);
}

void KestrelaMenuController::guide()
{
    m_aboutAndHelp.openHelpPage(mainWindow());
}

void KestrelaMenuController::requestQuit()
{
    m_quit->request();
}

void KestrelaMenuController::undoLast()
{
    m_storeCommands.undoLast();
}

void KestrelaMenuController::sync()
{
    m_storeCommands.sync();
}

void KestrelaMenuController::addFolders()
{
    m_storeCommands.addFolders();
}

void KestrelaMenuController::backup()
{
    m_storeCommands.backup();
}

void KestrelaMenuController::performMenuAction(KestrelaMenuAction action)
{
    // The class name is needed: the bare name would call this method again without end.
    StoreMenuCommands::performMenuAction(action);
}

// Asks the same rules that the menu bar applies when an item is chosen, so the answer matches what
// a click would do.
MenuItemValidation KestrelaMenuController::validate(const MenuItemSpec &item) const
{
    return m_menu->validate(item);
}

MenuValidationState KestrelaMenuController::validationState(bool withMenuPhotos) const
{
    return m_menu->validationState(withMenuPhotos);
}

std::unique_ptr<QMessageBox> KestrelaMenuController::makeAboutAlert() const
{
    return m_aboutAndHelp.makeAboutAlert(mainWindow());
}

QString KestrelaMenuController::helpPagePath() const
{
    return m_aboutAndHelp.helpPagePath();
}

bool KestrelaMenuController::canRestart() const
{
    return m_updates.canRestart();
}

Store *KestrelaMenuController::store() const
{
    return m_store;
}

MainWindow *KestrelaMenuController::mainWindow() const
{
    return m_windows->mainWindow();
}

SettingsWindow *KestrelaMenuController::settingsWindow() const
{
    return m_windows->settingsWindow();
}

// Null until configure() has installed a menu bar, and again once that menu bar is destroyed.
QMenuBar *KestrelaMenuController::menuBar() const
{
    return m_menu->menuBar();
}

ApplicationUpdates &KestrelaMenuController::updates()
{
    return m_updates.updates();
}

// Both parts must match: a command that carries an action is not found when the action is left
// out.
QAction *KestrelaMenuController::actionFor(MenuCommand command,
                                           std::optional<KestrelaMenuAction> action) const
{
    return m_menu->actionFor(command, action);
}

// Destroys the launch store ahead of this object. The menu bar holds it by a guarded pointer, so
// its rules then see no store, and showSettings() does nothing from here on.
void KestrelaMenuController::releaseStore()
{
    m_applicationStore.reset();
}
