#pragma once

#include <QString>
#include <optional>

class BundleManifest;

// The two runtime profiles of a released build. Each has its own identifier, settings suite and catalog
// folder, so a release and a verification build on one machine never share settings or a catalog.
class CommercialStorageProfile
{
public:
    enum class Case
    {
        Release,
        Verification
    };

    static inline const QString manifestKey = QStringLiteral("KestrelaCommercialProfile");

    static CommercialStorageProfile release() { return CommercialStorageProfile(Case::Release); }
    static CommercialStorageProfile verification() { return CommercialStorageProfile(Case::Verification); }

    // Exact, case-sensitive "release" or "verification".
    static std::optional<CommercialStorageProfile> fromRawValue(const QString &rawValue);
    // The profile the manifest names, honoured only when the build carries that profile's own identifier.
    static std::optional<CommercialStorageProfile> from(const BundleManifest &manifest);

    Case value() const { return m_case; }
    QString rawValue() const;
    QString identifier() const;
    QString settingsSuite() const { return identifier() + QStringLiteral(".settings"); }
    // The profile's folder inside the application-support folder.
    QString root(const QString &applicationSupport) const;
    // The catalog folder: root(...)/Catalogs/Default.
    QString catalogue(const QString &applicationSupport) const;

    friend bool operator==(CommercialStorageProfile, CommercialStorageProfile) = default;

private:
    explicit CommercialStorageProfile(Case value) : m_case(value) {}

    Case m_case;
};
