/*
 * Gives store tests one Store that runs against a fake backend. The first call of store() fills a
 * StoreSetup from the backend's folders and environment, passes it through adjustSetup() and
 * builds the store; later calls return the same one. The preferences object is shared between test
 * and store, so a test can set it before the store exists or change it while the store runs.
 */
#pragma once

#include "store/Store.h"
#include "support/FakeBackend.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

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
            // Synchronising on launch is on by default, so it is switched off before a store can
            // see these preferences.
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
            setup.catalogFolder = backend.catalogFolder();
            setup.environment = backend.environment();
            setup.configureCatalogue = [](QProcessEnvironment &) {};
            // Called for its effect: m_preferences is null until preferences() has run, and the
            // next line copies that pointer.
            preferences();
            setup.syncPreferences = m_preferences;
            setup.invalidateImage = [this](const QString &path) { invalidated.append(path); };
            setup.annotationFlushDelayMs = 20;
            setup.suggestionsRefreshDelayMs = 40;
            adjustSetup(setup);
            m_store = std::make_unique<Store>(std::move(setup));
        }
        return *m_store;
    }

    // Runs after the defaults are filled in and before the store is built, so an override can
    // replace whatever is set above.
    virtual void adjustSetup(StoreSetup &) {}

    bool waitIdle(int timeoutMs = 10000)
    {
        return waitUntil([&] { return !store().process(); }, timeoutMs);
    }

    // A catalog line whose catalog folder is the fake backend's.
    QString catalogLine(const QString &extra = QString(), const QString &message = QString()) const
    {
        // The three arguments are put in as they are, so they must already be valid inside JSON,
        // and a non-empty extra has to begin with a comma: it follows the closing quote of the
        // message.
        return QStringLiteral(
                   R"(print {"catalog":{"roots":[],"photos":[],"faces":[],"people":[],"catalog":"%1","message":"%2"%3}})")
            .arg(backend.catalogFolder(), message, extra);
    }

    FakeBackend backend;
    QStringList invalidated;

private:
    QTemporaryDir m_settings;
    std::shared_ptr<SyncPreferences> m_preferences;
    // Declared last so that it is destroyed first, while the preferences, the settings folder and
    // the list its callback appends to still exist.
    std::unique_ptr<Store> m_store;
};
