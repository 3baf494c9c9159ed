/*
 * Turns a bundle manifest into one of two storage profiles and derives identifier and folder paths
 * from it. The manifest's text is parsed first, then its identifier must match the one the parsed
 * profile expects; failing either step gives no profile. The folder methods only compute paths and
 * neither create nor check anything on disk.
 */
#include "store/CommercialStorageProfile.h"

#include "platform/BundleManifest.h"

#include <QDir>

std::optional<CommercialStorageProfile> CommercialStorageProfile::fromRawValue(const QString &rawValue)
{
    if (rawValue == QStringLiteral("release"))
        return release();
    if (rawValue == QStringLiteral("verification"))
        return verification();
    return std::nullopt;
}

std::optional<CommercialStorageProfile> CommercialStorageProfile::from(const BundleManifest &manifest)
{
    std::optional<QString> rawValue = manifest.text(manifestKey);
    if (!rawValue)
        return std::nullopt;
    std::optional<CommercialStorageProfile> profile = fromRawValue(*rawValue);
    if (!profile)
        return std::nullopt;
    // A manifest without an identifier is treated like one with the wrong identifier.
    std::optional<QString> identifier = manifest.identifier();
    if (!identifier || *identifier != profile->identifier())
        return std::nullopt;
    return profile;
}

QString CommercialStorageProfile::rawValue() const
{
    // Must stay the inverse of `fromRawValue`, so both spellings change together.
    return m_case == Case::Release ? QStringLiteral("release") : QStringLiteral("verification");
}

QString CommercialStorageProfile::identifier() const
{
    return m_case == Case::Release ? QStringLiteral(KESTRELA_RELEASE_IDENTIFIER)
                                   : QStringLiteral("local.kestrela.commercialcheck");
}

QString CommercialStorageProfile::root(const QString &applicationSupport) const
{
    QString folder =
        m_case == Case::Release ? QStringLiteral("Kestrela") : QStringLiteral("KestrelaCommercialCheck");
    // With "/a/b/" the release profile gives "/a/b/Kestrela"; cleaning removes doubled separators.
    return QDir::cleanPath(QDir(applicationSupport).filePath(folder));
}

QString CommercialStorageProfile::catalogue(const QString &applicationSupport) const
{
    return QDir::cleanPath(QDir(root(applicationSupport)).filePath(QStringLiteral("Catalogs/Default")));
}
