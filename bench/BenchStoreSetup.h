#pragma once

#include "store/Store.h"
#include "support/FakeBackend.h"
#include "support/SyntheticCatalog.h"

#include <QTemporaryDir>

// A store for the benchmarks: its preferences in a suite inside `settings`, every folder online.
inline StoreSetup benchStoreSetup(const QTemporaryDir &settings)
{
    return StoreSetup{
        .configureCatalogue = [](QProcessEnvironment &) {},
        .syncPreferences = std::make_shared<SyncPreferences>(
            std::move(*SettingsSuite::open(QStringLiteral("bench"), settings.path()))),
        .availabilityCheck =
            [](const Root &root) {
                return RootAvailabilityResult{root.path, root.volume, true, root.mount, root.mount};
            },
        // The synthetic catalogs name pictures that were never made.
        .thumbnailsMissing = [](const Catalog &) { return false; }};
}

// The same store running its commands on `backend`.
inline StoreSetup benchStoreSetup(const QTemporaryDir &settings, const FakeBackend &backend)
{
    StoreSetup setup = benchStoreSetup(settings);
    setup.resourcesFolder = backend.resourcesFolder();
    setup.selectionFolder = backend.selectionFolder();
    setup.environment = backend.environment();
    return setup;
}

// A store whose every run of `command` on the fake backend prints the catalog of `photoCount`
// synthetic photos.
struct StoreOnSyntheticCatalog
{
    StoreOnSyntheticCatalog(const QString &command, qsizetype photoCount)
        : store((ensureQtApplication(), benchStoreSetup(settings, backend)))
    {
        backend.script(command, {QStringLiteral("print ") + QString::fromUtf8(SyntheticCatalog::messageLine(
                                                                SyntheticCatalog::make(photoCount)))});
    }

    QTemporaryDir settings;
    FakeBackend backend;
    Store store;
};
