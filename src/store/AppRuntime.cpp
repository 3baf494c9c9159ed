/*
 * Works out which settings suite, catalog folder and window title a run uses, all from the
 * manifest, environment and folders kept in m_context. For the suite and the catalog a commercial
 * profile is asked first, then the Intel and preview builds, and a plain build is what remains. A
 * suite's name is chosen before it is opened, so the name can be asked for on its own. No answer
 * is cached.
 */
#include "store/AppRuntime.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

AppRuntime::AppRuntime(Context context) : m_context(std::move(context)) {}

AppRuntime AppRuntime::current()
{
    // The environment is a copy taken here, so variables changed later are seen only by an
    // AppRuntime made after the change.
    return AppRuntime(Context{BundleManifest::main(), QProcessEnvironment::systemEnvironment(),
                              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                              SettingsSuite::defaultFolder()});
}

std::optional<CommercialStorageProfile> AppRuntime::profile() const
{
    return CommercialStorageProfile::from(m_context.manifest);
}

bool AppRuntime::isPreview() const
{
    return m_context.manifest.flag(previewKey);
}

bool AppRuntime::isIntelProfile() const
{
    return m_context.manifest.identifier() == intelIdentifier;
}

QString AppRuntime::standardSuiteName() const
{
    std::optional<QString> identifier = m_context.manifest.identifier();
    // An identifier that is refused as a suite name counts the same as a missing one.
    return identifier && SettingsSuite::acceptsName(*identifier) ? *identifier : fallbackStandardSuite;
}

QString AppRuntime::defaultsSuiteName() const
{
    // The build's own profile outranks the environment: a commercial, Intel or preview build reads
    // neither suite variable.
    if (std::optional<CommercialStorageProfile> commercial = profile())
        return commercial->settingsSuite();
    if (isIntelProfile())
        return intelSuite;
    if (isPreview())
        return previewSuite;
    // The legacy variable is only a fallback for a missing first one, not for a refused one.
    const QProcessEnvironment &environment = m_context.environment;
    if (environment.contains(suiteVariable)) {
        QString named = environment.value(suiteVariable);
        return SettingsSuite::acceptsName(named) ? named : standardSuiteName();
    }
    if (environment.contains(legacySuiteVariable)) {
        QString named = environment.value(legacySuiteVariable);
        return SettingsSuite::acceptsName(named) ? named : standardSuiteName();
    }
    return standardSuiteName();
}

SettingsSuite AppRuntime::openSuite(const QString &name) const
{
    if (std::optional<SettingsSuite> suite = SettingsSuite::open(name, m_context.settingsFolder))
        return std::move(*suite);
    return std::move(*SettingsSuite::open(fallbackStandardSuite, m_context.settingsFolder));
}

SettingsSuite AppRuntime::defaults() const
{
    return openSuite(defaultsSuiteName());
}

SettingsSuite AppRuntime::standardDefaults() const
{
    return openSuite(standardSuiteName());
}

QString AppRuntime::windowTitle() const
{
    // A commercial profile other than the verification one falls through and can still get the
    // preview or the plain title.
    if (profile() == CommercialStorageProfile::verification())
        return QStringLiteral("Kestrela — проверка коммерческого профиля");
    if (isPreview())
        return QStringLiteral("Kestrela — тестовая версия · собственный Python");
    return QStringLiteral("Kestrela");
}

void AppRuntime::configureCatalogue(QProcessEnvironment &environment) const
{
    if (std::optional<CommercialStorageProfile> commercial = profile()) {
        // An inherited legacy value must not reach the backend beside the catalog chosen here.
        environment.remove(legacyCatalogVariable);
        environment.insert(catalogVariable, commercial->catalogue(m_context.applicationSupport));
        return;
    }
    bool intel = isIntelProfile();
    if (!intel && !isPreview())
        return;
    // The application folder plays the part of the bundle: a local catalog lives beside it.
    QString besideApplication = QFileInfo(m_context.manifest.applicationFolder()).absolutePath();
    // With the application in /opt/kestrela, the local catalog of a preview build is looked for in
    // /opt under previewLocalCatalogue.
    QString local = QDir::cleanPath(
        QDir(besideApplication).filePath(intel ? intelLocalCatalogue : previewLocalCatalogue));
    QString support = QDir::cleanPath(
        QDir(m_context.applicationSupport).filePath(intel ? intelSupportCatalogue : previewSupportCatalogue));
    // The database file decides, not the folder: an empty local folder still leaves the support
    // folder in use.
    bool localInUse = QFileInfo::exists(QDir(local).filePath(catalogDatabase));
    environment.insert(catalogVariable, localInUse ? local : support);
    environment.remove(legacyCatalogVariable);
}
