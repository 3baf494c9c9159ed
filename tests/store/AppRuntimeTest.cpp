/*
 * Checks how a build's manifest and the process environment decide its settings suite, its
 * catalogue folder and its window title. The profile tests look at the fixed names of each
 * commercial profile; the fixture tests write a small manifest as JSON, make an AppRuntime from it
 * over a scratch folder, and read the resulting names or the environment that configureCatalogue
 * has changed. The tables list one build per row, so a new kind of build or a changed precedence
 * belongs there.
 */
#include "store/AppRuntime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Taken from the profile itself, while the verification identifier is spelled out. It is filled in
// during static initialization, so release() must not depend on a global of another source file
// that needs constructing first.
const QString releaseIdentifier = CommercialStorageProfile::release().identifier();
const QString verificationIdentifier = QStringLiteral("local.kestrela.commercialcheck");
const QString previewTitle = QStringLiteral("Kestrela — тестовая версия · собственный Python");
const QString verificationTitle = QStringLiteral("Kestrela — проверка коммерческого профиля");

// A scratch layout: <root>/Apps/Kestrela is the application folder, <root>/Support the
// application-support folder and <root>/Config the settings folder.
class AppRuntimeTest : public ::testing::Test
{
protected:
    QString applicationFolder() const { return m_root.filePath(QStringLiteral("Apps/Kestrela")); }
    QString support() const { return m_root.filePath(QStringLiteral("Support")); }
    QString beside(const QString &name) const { return m_root.filePath(QStringLiteral("Apps/") + name); }

    // The environment is empty unless a test passes one, so variables of the shell that runs the
    // tests are not handed to the runtime.
    AppRuntime runtime(const std::string &manifestJson, QProcessEnvironment environment = {}) const
    {
        return AppRuntime({BundleManifest::fromJson(manifestJson, applicationFolder()), environment,
                           support(), m_root.filePath(QStringLiteral("Config"))});
    }

    // profile and preview are pasted in as raw JSON, and null leaves the key out. A string
    // therefore needs its own quotes, "\"release\"", while "true" and "1" give a boolean and a
    // number, which is how values of the wrong type are written. The identifier is not escaped, so
    // it must not contain quotes or backslashes.
    static std::string manifest(const QString &identifier, const char *profile = nullptr,
                                const char *preview = nullptr)
    {
        std::string json = "{\"CFBundleIdentifier\": \"" + identifier.toStdString() + "\"";
        if (profile)
            json += std::string(", \"KestrelaCommercialProfile\": ") + profile;
        if (preview)
            json += std::string(", \"KestrelaPreview\": ") + preview;
        return json + "}";
    }

    // Works on its own copy of the environment, so the caller's stays as it was. The result is
    // empty when the runtime sets no catalogue and none was passed in.
    QString catalogueFor(const AppRuntime &runtime, QProcessEnvironment environment = {}) const
    {
        runtime.configureCatalogue(environment);
        return environment.value(AppRuntime::catalogVariable);
    }

    // Must stay ahead of m_root, which reads its path during construction. The folder and all that
    // a test put there go away with it.
    QTemporaryDir m_scratch;
    QDir m_root{m_scratch.path()};
};

} // namespace

TEST(CommercialStorageProfileTest, RawValuesMatchExactly)
{
    EXPECT_EQ(CommercialStorageProfile::fromRawValue(QStringLiteral("release")),
              CommercialStorageProfile::release());
    EXPECT_EQ(CommercialStorageProfile::fromRawValue(QStringLiteral("verification")),
              CommercialStorageProfile::verification());
    // Neither letter case nor surrounding spaces are forgiven, and the empty string does not fall
    // back to a default profile.
    for (const char *other : {"Release", "VERIFICATION", " release", "", "preview"})
        EXPECT_EQ(CommercialStorageProfile::fromRawValue(QString::fromUtf8(other)), std::nullopt) << other;
}

TEST(CommercialStorageProfileTest, EachProfileHasItsIdentifierSuiteAndFolders)
{
    struct Case
    {
        CommercialStorageProfile profile;
        QString rawValue, identifier, suite, root, catalogue;
    };
    const Case cases[] = {
        {CommercialStorageProfile::release(), "release", releaseIdentifier, releaseIdentifier + ".settings",
         "/home/u/.local/share/Kestrela", "/home/u/.local/share/Kestrela/Catalogs/Default"},
        {CommercialStorageProfile::verification(), "verification", verificationIdentifier,
         "local.kestrela.commercialcheck.settings", "/home/u/.local/share/KestrelaCommercialCheck",
         "/home/u/.local/share/KestrelaCommercialCheck/Catalogs/Default"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.profile.rawValue(), c.rawValue);
        EXPECT_EQ(c.profile.identifier(), c.identifier);
        EXPECT_EQ(c.profile.settingsSuite(), c.suite);
        // The folder is given with a trailing slash here and without one on the next line; both
        // have to give a path with single slashes.
        EXPECT_EQ(c.profile.root(QStringLiteral("/home/u/.local/share/")), c.root);
        EXPECT_EQ(c.profile.catalogue(QStringLiteral("/home/u/.local/share")), c.catalogue);
    }
}

TEST_F(AppRuntimeTest, EveryKindOfBuildGetsItsSuiteCatalogueAndTitle)
{
    struct Case
    {
        const char *name;
        std::string manifest;
        QString suite;
        QString catalogue; // empty: the environment keeps what it had
        QString title;
    };
    // The rows fix the precedence. A profile with its own identifier comes first, then the Intel
    // identifier, then the preview flag, then the plain identifier. A preview flag on a release or
    // Intel build changes only the title, and on a verification build not even that.
    const Case cases[] = {
        {"release", manifest(releaseIdentifier, "\"release\""), releaseIdentifier + ".settings",
         support() + "/Kestrela/Catalogs/Default", "Kestrela"},
        {"verification", manifest(verificationIdentifier, "\"verification\""),
         "local.kestrela.commercialcheck.settings", support() + "/KestrelaCommercialCheck/Catalogs/Default",
         verificationTitle},
        {"intel", manifest(AppRuntime::intelIdentifier), "local.kestrela.inteltest.settings",
         support() + "/KestrelaIntelTest", "Kestrela"},
        {"preview", manifest("local.example.preview", nullptr, "true"),
         "local.kestrela.pythonpreview.settings", support() + "/KestrelaPythonTest", previewTitle},
        {"plain", manifest("local.example.plain"), "local.example.plain", "", "Kestrela"},
        // A profile is honoured only with its own identifier.
        {"verification named by another build", manifest(releaseIdentifier, "\"verification\""),
         releaseIdentifier, "", "Kestrela"},
        {"capital Release", manifest(releaseIdentifier, "\"Release\""), releaseIdentifier, "", "Kestrela"},
        {"profile of the wrong type", manifest(releaseIdentifier, "true"), releaseIdentifier, "", "Kestrela"},
        {"verification preview", manifest(verificationIdentifier, "\"verification\"", "true"),
         "local.kestrela.commercialcheck.settings", support() + "/KestrelaCommercialCheck/Catalogs/Default",
         verificationTitle},
        {"release preview", manifest(releaseIdentifier, "\"release\"", "true"),
         releaseIdentifier + ".settings", support() + "/Kestrela/Catalogs/Default", previewTitle},
        {"intel preview", manifest(AppRuntime::intelIdentifier, nullptr, "true"),
         "local.kestrela.inteltest.settings", support() + "/KestrelaIntelTest", previewTitle},
        {"preview as the number 1", manifest("local.example.preview", nullptr, "1"),
         "local.kestrela.pythonpreview.settings", support() + "/KestrelaPythonTest", previewTitle},
        {"no identifier", "{}", AppRuntime::fallbackStandardSuite, "", "Kestrela"},
    };
    for (const Case &c : cases) {
        AppRuntime run = runtime(c.manifest);
        EXPECT_EQ(run.defaultsSuiteName(), c.suite) << c.name;
        EXPECT_EQ(run.defaults().name(), c.suite) << c.name;
        // The scratch folder holds no local catalogues in this test, so Intel and preview builds
        // get their application-support folder.
        EXPECT_EQ(catalogueFor(run), c.catalogue) << c.name;
        EXPECT_EQ(run.windowTitle(), c.title) << c.name;
    }
}

TEST_F(AppRuntimeTest, PreviewAndIntelBuildsUseALocalCatalogueOnlyWhileItHoldsTheDatabase)
{
    struct Case
    {
        std::string manifest;
        QString local;
        QString supportFolder;
    };
    const Case cases[] = {
        {manifest("local.example.preview", nullptr, "true"), AppRuntime::previewLocalCatalogue,
         support() + "/KestrelaPythonTest"},
        // A build that is both uses the Intel names.
        {manifest(AppRuntime::intelIdentifier, nullptr, "true"), AppRuntime::intelLocalCatalogue,
         support() + "/KestrelaIntelTest"},
    };
    for (const Case &c : cases) {
        // One runtime serves all three checks of a case, so the folder has to be looked up at each
        // call: a database that appears or goes away later must change the answer.
        AppRuntime run = runtime(c.manifest);
        // The local catalogue is a sibling of the application folder, under Apps, not a folder
        // inside it.
        ASSERT_TRUE(m_root.mkpath(beside(c.local)));
        EXPECT_EQ(catalogueFor(run), c.supportFolder) << "a local folder without the database is not used";

        // An empty file is enough, since what decides is whether catalog.sqlite exists, not what
        // it holds.
        QFile database(QDir(beside(c.local)).filePath(QStringLiteral("catalog.sqlite")));
        ASSERT_TRUE(database.open(QIODevice::WriteOnly));
        database.close();
        EXPECT_EQ(catalogueFor(run), beside(c.local));

        ASSERT_TRUE(database.remove());
        EXPECT_EQ(catalogueFor(run), c.supportFolder);
    }
}

TEST_F(AppRuntimeTest, ProfileBuildsReplaceTheInheritedCatalogueVariables)
{
    // Each build below starts from its own copy of this, so one case cannot change the input of
    // the next.
    QProcessEnvironment inherited;
    inherited.insert(QStringLiteral("KESTRELA_CATALOG"), QStringLiteral("/elsewhere"));
    inherited.insert(QStringLiteral("OMBRISK_CATALOG"), QStringLiteral("/legacy"));
    inherited.insert(QStringLiteral("HOME"), QStringLiteral("/home/u"));

    QProcessEnvironment release = inherited;
    runtime(manifest(releaseIdentifier, "\"release\"")).configureCatalogue(release);
    EXPECT_EQ(release.value(QStringLiteral("KESTRELA_CATALOG")), support() + "/Kestrela/Catalogs/Default");
    // The legacy variable has to go as well, or the environment would still name a second
    // catalogue. HOME shows that unrelated variables survive.
    EXPECT_FALSE(release.contains(QStringLiteral("OMBRISK_CATALOG")));
    EXPECT_EQ(release.value(QStringLiteral("HOME")), QStringLiteral("/home/u"));

    QProcessEnvironment preview = inherited;
    runtime(manifest("local.example.preview", nullptr, "true")).configureCatalogue(preview);
    EXPECT_EQ(preview.value(QStringLiteral("KESTRELA_CATALOG")), support() + "/KestrelaPythonTest");
    EXPECT_FALSE(preview.contains(QStringLiteral("OMBRISK_CATALOG")));

    // A plain build has no catalogue of its own, so the whole environment, with both inherited
    // catalogue variables, must come out unchanged.
    QProcessEnvironment plain = inherited;
    runtime(manifest("local.example.plain")).configureCatalogue(plain);
    EXPECT_EQ(plain, inherited);
}

TEST_F(AppRuntimeTest, APlainBuildTakesItsSuiteFromTheEnvironment)
{
    struct Case
    {
        const char *name;
        // Unset and empty are different inputs, so these are optional: nullopt leaves the variable
        // out, while QString() sets it to an empty value.
        std::optional<QString> suite, legacySuite;
        QString expected;
    };
    const QString standard = QStringLiteral("local.example.plain");
    // The first variable that is set decides, even if its value is then refused. With "../escape"
    // and "second" the result is the standard suite, and so it is with an empty first value.
    const Case cases[] = {
        {"both set", QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("first")},
        {"legacy only", std::nullopt, QStringLiteral("second"), QStringLiteral("second")},
        {"neither", std::nullopt, std::nullopt, standard},
        // A refused name falls back to the standard suite without consulting the legacy variable.
        {"refused first", QStringLiteral("../escape"), QStringLiteral("second"), standard},
        {"empty first", QString(), QStringLiteral("second"), standard},
        {"refused legacy", std::nullopt, QStringLiteral(".hidden"), standard},
    };
    for (const Case &c : cases) {
        QProcessEnvironment environment;
        if (c.suite)
            environment.insert(AppRuntime::suiteVariable, *c.suite);
        if (c.legacySuite)
            environment.insert(AppRuntime::legacySuiteVariable, *c.legacySuite);
        AppRuntime run = runtime(manifest(standard), environment);
        EXPECT_EQ(run.defaults().name(), c.expected) << c.name;
    }
    // A profile build ignores the variables.
    QProcessEnvironment environment;
    environment.insert(AppRuntime::suiteVariable, QStringLiteral("first"));
    EXPECT_EQ(runtime(manifest(releaseIdentifier, "\"release\""), environment).defaults().name(),
              releaseIdentifier + ".settings");
}

TEST_F(AppRuntimeTest, ProfileFlagsFollowTheManifest)
{
    EXPECT_TRUE(runtime(manifest(AppRuntime::intelIdentifier)).isIntelProfile());
    // The identifier has to match as a whole; a longer one that merely begins with it is not an
    // Intel build.
    EXPECT_FALSE(runtime(manifest(AppRuntime::intelIdentifier + ".other")).isIntelProfile());
    EXPECT_FALSE(runtime("{}").isIntelProfile());
    EXPECT_FALSE(runtime("{}").isPreview());
    EXPECT_EQ(runtime(manifest(releaseIdentifier, "\"release\"")).profile(),
              CommercialStorageProfile::release());
    // The profile name alone is not enough: without the matching identifier there is no profile,
    // even though "release" is spelled correctly.
    EXPECT_EQ(runtime("{\"KestrelaCommercialProfile\": \"release\"}").profile(), std::nullopt);
    EXPECT_EQ(runtime(manifest("local.example.plain")).standardDefaults().name(),
              QStringLiteral("local.example.plain"));
}
