#pragma once

#include "store/Store.h"
#include "support/EventLoopWait.h"
#include "support/FakeBackend.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Runs the event loop until `store` runs no backend command and waits for none, or `timeoutMs` passed;
// answers whether it went idle.
inline bool waitStoreIdle(Store &store, int timeoutMs = 10000)
{
    return waitUntil([&] { return !store.process(); }, timeoutMs);
}

// Appends every status text `store` shows from now on to `statuses`, in order.
inline void recordStoreStatuses(Store &store, QStringList &statuses)
{
    QObject::connect(&store, &Store::statusChanged, &store,
                     [&store, &statuses] { statuses.append(store.status()); });
}

// A store wired to a fresh fake backend, with its settings in a temporary suite and schedules
// shortened to milliseconds.
class StoreFixture : public ::testing::Test
{
protected:
    void SetUp() override { ensureQtApplication(); }

    SyncPreferences &preferences()
    {
        if (!m_preferences) {
            m_preferences = std::make_shared<SyncPreferences>(
                std::move(*SettingsSuite::open(QStringLiteral("store-tests"), m_settings.path())));
            m_preferences->setOnLaunch(false);
        }
        return *m_preferences;
    }

    Store &store()
    {
        if (!m_store) {
            StoreSetup setup;
            setup.resourcesFolder = backend.resourcesFolder();
            setup.selectionFolder = backend.selectionFolder();
            setup.environment = backend.environment();
            setup.configureCatalogue = [](QProcessEnvironment &) {};
            preferences();
            setup.syncPreferences = m_preferences;
            setup.invalidateImage = [this](const QString &path) { invalidated.append(path); };
            // The scripted catalogs name pictures that were never made.
            setup.thumbnailsMissing = [](const Catalog &) { return false; };
            setup.annotationFlushDelay = std::chrono::milliseconds(20);
            setup.suggestionsRefreshDelay = std::chrono::milliseconds(40);
            // Each status is read as it comes; holding a result has tests of its own.
            setup.resultHold = std::chrono::milliseconds(0);
            adjustSetup(setup);
            m_store = std::make_unique<Store>(std::move(setup));
        }
        return *m_store;
    }

    virtual void adjustSetup(StoreSetup &) {}

    bool waitIdle(int timeoutMs = 10000) { return waitStoreIdle(store(), timeoutMs); }

    // A "print" directive of a catalog whose catalog folder is the fake backend's, with one added
    // folder when `withFolder`.
    QString catalogLine(const QString &message = QString(), bool withFolder = false) const
    {
        const QString roots = withFolder
                                  ? QStringLiteral(R"({"id":"r1","path":"%1","volume":"","online":true})")
                                        .arg(backend.resourcesFolder())
                                  : QString();
        return QStringLiteral(R"(print {"catalog":{"roots":[%1],"photos":[],"faces":[],"people":[],)"
                              R"("catalog":"%2","message":"%3"}})")
            .arg(roots, backend.catalogFolder(), message);
    }

    // Loads a catalog with one folder, so that automatic synchronisations have something to check.
    void loadCatalog()
    {
        backend.script(QStringLiteral("list"), {catalogLine(QStringLiteral("Готово"), true)});
        store().run({QStringLiteral("list")});
        ASSERT_TRUE(waitIdle());
    }

    // Every status text the store shows from now on.
    QStringList &recordStatuses()
    {
        recordStoreStatuses(store(), statuses);
        return statuses;
    }

    QStringList statuses;
    FakeBackend backend;
    QStringList invalidated;

private:
    QTemporaryDir m_settings;
    std::shared_ptr<SyncPreferences> m_preferences;
    std::unique_ptr<Store> m_store;
};
