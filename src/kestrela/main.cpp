/*
 * Takes the program from process start to the event loop. The steps that can end it early come
 * first: the install helper, the single-instance guard and the hold on the catalog. Then the setup
 * is filled with closures that build the store, the main content and the settings, and is handed
 * to the menu controller. These closures refer to locals of main, above all mainWindow and
 * delegate, which start null and are filled in along the way, so they must be read when needed and
 * not copied early.
 */
#include "app/ApplicationUpdates.h"
#include "app/KestrelaMenuController.h"
#include "app/MainWindow.h"
#include "app/QtTranslations.h"
#include "app/SingleInstanceGuard.h"
#include "kit/AlertBox.h"
#include "kit/AppearanceController.h"
#include "kit/FileDialogStorePanels.h"
#include "kit/SymbolPainter.h"
#include "mainwindow/MainWindowContent.h"
#include "platform/BundleManifest.h"
#include "platform/HugePageHeap.h"
#include "platform/TerminationSignals.h"
#include "storage/SyncSettingsView.h"
#include "store/AppRuntime.h"
#include "store/PerformanceTrace.h"
#include "store/Store.h"
#include "updates/ApplicationUpdater.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

namespace {

// The resources folder of the application folder: share/kestrela beside bin/.
QString resourcesFolder(const BundleManifest &manifest)
{
    // The manifest's folder wins; without one the folder of the running program is used. A root of
    // /opt/app gives /opt/app/share/kestrela.
    const QString root = manifest.applicationFolder().isEmpty() ? BundleManifest::runningApplicationFolder()
                                                                : manifest.applicationFolder();
    return QDir(root).filePath(QStringLiteral("share/kestrela"));
}

// The update checker of the updates subsystem as the delegate sees it.
class UpdaterHooks : public ApplicationUpdates
{
public:
    // Owns the updater and passes each call on, either to the updater itself or to its checker.
    UpdaterHooks(const BundleManifest &manifest, ApplicationUpdater::Setup setup)
        : m_updater(manifest, std::move(setup))
    {
    }
    void setCanRestart(std::function<bool()> canRestart) override
    {
        m_updater.checker().setCanRestart(std::move(canRestart));
    }
    void start() override { m_updater.start(); }
    void check(bool manual) override { m_updater.checker().check(manual); }
    void presentPending() override { m_updater.checker().presentPending(); }

private:
    ApplicationUpdater m_updater;
};

// The key is made exactly as main makes it for the guard, from the manifest's identifier or else
// "kestrela". Change both together, or the install helper and the guard would speak of different
// instances.
QString instanceLockPath(const BundleManifest &manifest)
{
    const QString key =
        SingleInstanceGuard::keyFor(manifest.identifier().value_or(QStringLiteral("kestrela")));
    return QDir(SingleInstanceGuard::defaultFolder()).filePath(key + QStringLiteral(".lock"));
}

// Needs the QApplication to exist, but no main window: the alert has no parent and blocks until it
// is answered. The 1 it returns becomes the exit code.
int refuseToStart(const QString &message)
{
    AlertBox::run(nullptr, {.icon = QMessageBox::Critical,
                            .text = message,
                            .buttons = {{QStringLiteral("Готово")}},
                            .windowTitle = QStringLiteral("Kestrela")});
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Before anything else: the program may execute itself again here, for a heap with huge pages.
    HugePageHeap::enable(argv);
    // The start-up benchmark splits the time before main (the libraries loaded, twice with the
    // huge-page start) from the rest.
    PerformanceTrace::record(QStringLiteral("program-main"));
    // Filled by makeMainContent further down. The update closures hold a reference to this
    // variable, so they see null until the content exists and the widget after that.
    QWidget *mainWindow = nullptr;
    UpdateHooks updateHooks;
    updateHooks.runInstallHelperIfRequested = [](int count, char **values) {
        return ApplicationUpdater::runInstallHelperIfRequested(count, values,
                                                               instanceLockPath(BundleManifest::main()));
    };
    updateHooks.confirmLaunch = [] { ApplicationUpdater::confirmLaunch(QCoreApplication::arguments()); };
    updateHooks.makeUpdates = [&mainWindow]() -> std::unique_ptr<ApplicationUpdates> {
        ApplicationUpdater::Setup setup;
        // What is stored is the content widget, so the top-level window around it is looked up at
        // each call.
        setup.mainWindow = [&mainWindow]() -> QWidget * {
            return mainWindow ? mainWindow->window() : nullptr;
        };
        setup.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
        return std::make_unique<UpdaterHooks>(BundleManifest::main(), std::move(setup));
    };
    // Stands before the application object and the guard, so that a helper run ends here and never
    // tries to become the primary instance or hand over to one.
    if (updateHooks.runInstallHelperIfRequested(argc, argv))
        return 0;

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrela"));
    QApplication::setDesktopFileName(QStringLiteral("kestrela"));
    QApplication::setWindowIcon(SymbolPainter::applicationIcon());
    // The main window decides when closing it ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    installQtTranslations(application);
    // Until the delegate runs, a request to end has nothing to wait for.
    TerminationSignals terminationSignals;
    // The connection is kept so that it can be removed once the controller takes over the signal.
    QMetaObject::Connection endOnSignal =
        QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, &application,
                         [] { QCoreApplication::exit(0); });

    const BundleManifest manifest = BundleManifest::main();
    const AppRuntime runtime = AppRuntime::current();

    SingleInstanceGuard guard(
        SingleInstanceGuard::defaultFolder(),
        SingleInstanceGuard::keyFor(manifest.identifier().value_or(QStringLiteral("kestrela"))),
        SingleInstanceGuard::currentDisplay());
    // Only the primary instance goes on. Handing over to a running instance is a normal end with
    // code 0, while the two refusals explain themselves in an alert and end with code 1.
    switch (guard.start()) {
    case SingleInstanceGuard::Outcome::handedOver:
        return 0;
    case SingleInstanceGuard::Outcome::runningElsewhere:
        return refuseToStart(SingleInstanceGuard::runningElsewhereText());
    case SingleInstanceGuard::Outcome::unavailable:
        return refuseToStart(QStringLiteral("Не удалось проверить, не запущена ли Kestrela уже: папка ") +
                             SingleInstanceGuard::defaultFolder() + QStringLiteral(" недоступна."));
    case SingleInstanceGuard::Outcome::primary:
        break;
    }
    // A copy of the environment is configured, not that of this process. The catalog's path is
    // then read back from it, so the hold applies to the path the runtime settled on; an empty
    // value means there is nothing to hold.
    QProcessEnvironment backendEnvironment = QProcessEnvironment::systemEnvironment();
    runtime.configureCatalogue(backendEnvironment);
    const QString catalog = backendEnvironment.value(AppRuntime::catalogVariable);
    if (!catalog.isEmpty()) {
        const SingleInstanceGuard::CatalogHold hold = guard.holdCatalog(catalog);
        if (hold != SingleInstanceGuard::CatalogHold::held)
            return refuseToStart(SingleInstanceGuard::catalogRefusal(hold, catalog));
    }

    ApplicationSetup setup;
    setup.manifest = manifest;
    setup.resourcesFolder = resourcesFolder(manifest);
    setup.updates = updateHooks;
    KestrelaMenuController *delegate = nullptr;
    setup.makeStore = [&] {
        StoreSetup storeSetup;
        storeSetup.resourcesFolder = resourcesFolder(manifest);
        // The parent is looked up each time it is asked for. The reference is to main's own
        // delegate variable, so it stays valid after this closure returns and gives null only
        // until the controller is set.
        storeSetup.panels = std::make_shared<FileDialogStorePanels>(
            [&delegate]() -> QWidget * { return delegate ? delegate->mainWindow() : nullptr; });
        auto store = std::make_unique<Store>(std::move(storeSetup));
        // The first catalog is the longest wait of the start: its backend works while the window is
        // built. Whatever it sends is delivered only after the launch has shown the window.
        store->startup();
        return store;
    };
    setup.makeMainContent = [&](Store &store) -> QWidget * {
        // Receives the address of mainWindow and not its value, which is still null while the
        // content is being constructed.
        auto *content =
            new MainWindowContent(store, runtime.standardDefaults(), runtime.defaults(),
                                  MainWindowContent::desktopServices(resourcesFolder(manifest), &mainWindow));
        mainWindow = content;
        return content;
    };
    setup.makeSettingsContent = [](Store &store) -> QWidget * {
        // The appearance is applied at once if a controller exists; otherwise the callback does
        // nothing.
        return new SyncSettingsView(store, store.syncPreferences(), [](KestrelaAppearance appearance) {
            if (AppearanceController *controller = AppearanceController::instance())
                controller->apply(appearance);
        });
    };
    // The setup is moved from here and must not be used afterwards. The closures in it stay usable
    // because they refer to other locals of main.
    KestrelaMenuController controller(std::move(setup));
    delegate = &controller;
    QObject::connect(&guard, &SingleInstanceGuard::activationRequested, &controller,
                     &KestrelaMenuController::reopen);
    // The session manager ends a desktop program with SIGTERM at logout: quit as the menu does.
    QObject::disconnect(endOnSignal);
    QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, &controller,
                     &KestrelaMenuController::requestQuit);
    // A zero timer fires only when the event loop runs, so the launch step starts inside exec,
    // after all the connections above are made.
    QTimer::singleShot(0, &controller, &KestrelaMenuController::applicationDidFinishLaunching);
    // Once the loop ends, locals are destroyed in reverse order: the controller goes before the
    // guard, so the instance is still held while the controller is taken down.
    return application.exec();
}
