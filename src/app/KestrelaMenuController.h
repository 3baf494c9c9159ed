#pragma once

#include "app/AboutAndHelp.h"
#include "app/ApplicationUpdates.h"
#include "app/MenuBarLayout.h"
#include "app/MenuValidation.h"
#include "app/StoreMenuCommands.h"
#include "app/UpdateSession.h"
#include "kit/KestrelaAppearance.h"
#include "platform/BundleManifest.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>

class AppRuntime;
class AppearanceController;
class ApplicationQuit;
class ApplicationWindows;
class KeyboardShortcutMonitor;
class KestrelaMenuBar;
class TimerSource;
class MainWindow;
class QAction;
class QMenuBar;
class QMessageBox;
class SettingsWindow;
class Store;

// What the application delegate is built with. The defaults are the running program's; tests
// replace the parts that would touch the user's files, the desktop or the backend.
struct ApplicationSetup
{
    BundleManifest manifest;
    // The run's runtime profile (settings suite, window title), read anew on each use.
    std::function<AppRuntime()> runtime;
    // The folder of the application's resources (share/kestrela).
    QString resourcesFolder;
    UpdateHooks updates;
    // Makes the one store of the run.
    std::function<std::unique_ptr<Store>()> makeStore;
    // The settings window's content; empty: the window opens without content.
    std::function<QWidget *(Store &)> makeSettingsContent;
    // The main window's content; empty: the window opens with an empty centre.
    std::function<QWidget *(Store &)> makeMainContent;
    // Hands a file to the desktop to open with its default application.
    std::function<bool(const QUrl &)> openUrl;
    // Runs a modal alert and answers the button that ended it.
    std::function<void(QMessageBox &)> runAlert;
    // Ends the event loop; QCoreApplication::exit(0) by default.
    std::function<void()> quitApplication;
    // The desktop's colour scheme; empty: the XDG desktop portal.
    std::function<std::optional<DesktopColorScheme>()> desktopColorScheme;
    // The timers of the quit sequence; empty: the event loop's.
    TimerSource *timers = nullptr;
};

// The application delegate, what main() and the tests construct. It runs the launch sequence
// (appearance, store, main window with its menu bar, update checking) and sends each chosen menu item
// to the part that does its work: `StoreMenuCommands`, `ApplicationWindows`, `AboutAndHelp`,
// `UpdateSession` and `ApplicationQuit`.
class KestrelaMenuController : public QObject
{
    Q_OBJECT
public:
    explicit KestrelaMenuController(ApplicationSetup setup, QObject *parent = nullptr);
    ~KestrelaMenuController() override;

    // The launch sequence: appearance, store, menu bar, main window, update hooks.
    void applicationDidFinishLaunching();
    // Weak store reference, menu bar, open-settings observer, key monitor; each only once.
    void configure(Store *store, QMenuBar *menuBar);

    // A later start of the program asked for this one: bring the main window forward.
    void reopen();
    void applicationDidBecomeActive();
    void showSettings();
    void about();
    void guide();
    // Quits once files in flight are done and a running command has stopped; every route to the end
    // of the program (menu, key, close button, the session's signals) comes here.
    void requestQuit();

    // The menu handlers.
    void undoLast();
    void sync();
    void addFolders();
    void backup();
    void performMenuAction(KestrelaMenuAction action);

    // Validates one of the delegate's items against the store as it is now.
    MenuItemValidation validate(const MenuItemSpec &item) const;
    // The store's state for the rules; the menu's photos are looked up only when asked for, since
    // that walks the catalog.
    MenuValidationState validationState(bool withMenuPhotos = true) const;
    // The About alert, ready to run, over the main window.
    std::unique_ptr<QMessageBox> makeAboutAlert() const;
    QString helpPagePath() const;
    // Whether an update may restart the application now.
    bool canRestart() const;

    Store *store() const;
    MainWindow *mainWindow() const;
    SettingsWindow *settingsWindow() const;
    QMenuBar *menuBar() const;
    ApplicationUpdates &updates();
    AppearanceController *appearance() const { return m_appearance; }
    // The QAction made for a menu item (for tests and the window's own shortcuts).
    QAction *actionFor(MenuCommand command, std::optional<KestrelaMenuAction> action = std::nullopt) const;
    // Drops the store (end of the run); the weak references then answer empty.
    void releaseStore();

Q_SIGNALS:
    // The program is about to end (the event loop is asked to quit right after).
    void quitting();

private:
    void trigger(const MenuItemSpec &item);
    void applyStoredAppearance();
    std::optional<QString> storedAppearance() const;

    ApplicationSetup m_setup;
    QPointer<Store> m_store;
    std::unique_ptr<Store> m_applicationStore;
    KestrelaMenuBar *m_menu = nullptr;
    QMetaObject::Connection m_settingsObserver;
    KeyboardShortcutMonitor *m_keyboard = nullptr;
    AppearanceController *m_appearance = nullptr;
    StoreMenuCommands m_storeCommands;
    AboutAndHelp m_aboutAndHelp;
    UpdateSession m_updates;
    ApplicationWindows *m_windows;
    ApplicationQuit *m_quit;
};
