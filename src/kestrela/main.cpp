#include "app/ApplicationUpdates.h"
#include "app/KestrelaMenuController.h"
#include "app/MainWindow.h"
#include "app/QtTranslations.h"
#include "app/SingleInstanceGuard.h"
#include "kit/AppearanceController.h"
#include "kit/FileDialogStorePanels.h"
#include "kit/SymbolPainter.h"
#include "mainwindow/MainWindowContent.h"
#include "platform/BundleManifest.h"
#include "platform/TerminationSignals.h"
#include "storage/SyncSettingsView.h"
#include "store/AppRuntime.h"
#include "store/Store.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

namespace {

// The resources folder of the application folder: share/kestrela beside bin/.
QString resourcesFolder(const BundleManifest &manifest)
{
    const QString root = manifest.applicationFolder().isEmpty() ? BundleManifest::runningApplicationFolder()
                                                                : manifest.applicationFolder();
    return QDir(root).filePath(QStringLiteral("share/kestrela"));
}

int refuseToStart(const QString &message)
{
    QMessageBox alert(QMessageBox::Critical, QStringLiteral("Kestrela"), message);
    alert.addButton(QStringLiteral("Готово"), QMessageBox::AcceptRole);
    alert.exec();
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    // The updates subsystem fills these in; until then nothing runs as the install helper.
    UpdateHooks updateHooks;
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
    QMetaObject::Connection endOnSignal =
        QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, &application,
                         [] { QCoreApplication::exit(0); });

    const BundleManifest manifest = BundleManifest::main();
    const AppRuntime runtime = AppRuntime::current();

    SingleInstanceGuard guard(
        SingleInstanceGuard::defaultFolder(),
        SingleInstanceGuard::keyFor(manifest.identifier().value_or(QStringLiteral("kestrela"))));
    switch (guard.start()) {
    case SingleInstanceGuard::Outcome::handedOver:
        return 0;
    case SingleInstanceGuard::Outcome::unavailable:
        return refuseToStart(QStringLiteral("Не удалось проверить, не запущена ли Kestrela уже: папка ") +
                             SingleInstanceGuard::defaultFolder() + QStringLiteral(" недоступна."));
    case SingleInstanceGuard::Outcome::primary:
        break;
    }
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
        storeSetup.panels = std::make_shared<FileDialogStorePanels>(
            [&delegate]() -> QWidget * { return delegate ? delegate->mainWindow() : nullptr; });
        return std::make_unique<Store>(std::move(storeSetup));
    };
    QWidget *mainWindow = nullptr;
    setup.makeMainContent = [&](Store &store) -> QWidget * {
        auto *content =
            new MainWindowContent(store, runtime.standardDefaults(), runtime.defaults(),
                                  MainWindowContent::desktopServices(resourcesFolder(manifest), &mainWindow));
        mainWindow = content;
        return content;
    };
    setup.makeSettingsContent = [](Store &store) -> QWidget * {
        return new SyncSettingsView(store, store.syncPreferences(), [](KestrelaAppearance appearance) {
            if (AppearanceController *controller = AppearanceController::instance())
                controller->apply(appearance);
        });
    };
    KestrelaMenuController controller(std::move(setup));
    delegate = &controller;
    QObject::connect(&guard, &SingleInstanceGuard::activationRequested, &controller,
                     &KestrelaMenuController::reopen);
    // The session manager ends a desktop program with SIGTERM at logout: quit as the menu does.
    QObject::disconnect(endOnSignal);
    QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, &controller,
                     &KestrelaMenuController::requestQuit);
    QTimer::singleShot(0, &controller, &KestrelaMenuController::applicationDidFinishLaunching);
    return application.exec();
}
