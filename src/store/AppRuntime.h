#pragma once

#include "platform/BundleManifest.h"
#include "platform/SettingsSuite.h"
#include "store/CommercialStorageProfile.h"

#include <QProcessEnvironment>
#include <QString>
#include <optional>

// What the runtime profile of this build decides: the settings suite, the catalog folder handed to the
// backend and the main window's title. Every answer is worked out from the manifest and the environment
// it was made with; AppRuntime::current() reads both anew, so nothing goes stale during a run.
class AppRuntime
{
public:
    struct Context
    {
        BundleManifest manifest;
        QProcessEnvironment environment;
        // The user's application-support folder (the XDG data folder).
        QString applicationSupport;
        // The folder holding the settings suites.
        QString settingsFolder;
    };

    static inline const QString previewKey = QStringLiteral("KestrelaPreview");
    static inline const QString intelIdentifier = QStringLiteral("local.dorvin.kestrela.inteltest");
    static inline const QString intelSuite = QStringLiteral("local.kestrela.inteltest.settings");
    static inline const QString previewSuite = QStringLiteral("local.kestrela.pythonpreview.settings");
    static inline const QString suiteVariable = QStringLiteral("KESTRELA_SETTINGS_SUITE");
    static inline const QString legacySuiteVariable = QStringLiteral("OMBRISK_SETTINGS_SUITE");
    static inline const QString catalogVariable = QStringLiteral("KESTRELA_CATALOG");
    static inline const QString legacyCatalogVariable = QStringLiteral("OMBRISK_CATALOG");
    static inline const QString intelLocalCatalogue = QStringLiteral("Kestrela — тестовая база Intel");
    static inline const QString previewLocalCatalogue = QStringLiteral("Kestrela — тестовая база Python");
    static inline const QString intelSupportCatalogue = QStringLiteral("KestrelaIntelTest");
    static inline const QString previewSupportCatalogue = QStringLiteral("KestrelaPythonTest");
    static inline const QString catalogDatabase = QStringLiteral("catalog.sqlite");
    // Name of the standard suite when the build has no usable identifier.
    static inline const QString fallbackStandardSuite = QStringLiteral("kestrela");

    explicit AppRuntime(Context context);
    // The running program: its manifest, the process environment and the user's folders.
    static AppRuntime current();

    std::optional<CommercialStorageProfile> profile() const;
    bool isPreview() const;
    bool isIntelProfile() const;

    // The suite holding most settings of this run.
    SettingsSuite defaults() const;
    // The application's own settings file (sidebar and sort flags live there).
    SettingsSuite standardDefaults() const;
    QString defaultsSuiteName() const;
    QString standardSuiteName() const;

    QString windowTitle() const;
    // Names the catalog folder for a backend process; a plain build leaves the environment as it is.
    void configureCatalogue(QProcessEnvironment &environment) const;

private:
    SettingsSuite openSuite(const QString &name) const;

    Context m_context;
};
