#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>
#include <string_view>

// The manifest "kestrela-bundle.json" at the root of the application folder: the identifier, versions,
// update channel, runtime profile and preview flag of the build, keyed like the property-list keys they
// replace. The executable lives at <application folder>/bin/kestrela, and the build tree is laid out the
// same way, so the manifest is always found from the executable's own location.
class BundleManifest
{
public:
    static inline const QString fileName = QStringLiteral("kestrela-bundle.json");
    static inline const QString identifierKey = QStringLiteral("CFBundleIdentifier");

    BundleManifest() = default;

    // Parses the manifest text. Anything but a JSON object gives an empty manifest: a build whose
    // manifest cannot be read is a plain build without an identifier.
    static BundleManifest fromJson(std::string_view json, const QString &applicationFolder = {});
    // Reads <applicationFolder>/kestrela-bundle.json; a missing or unreadable file gives an empty manifest.
    static BundleManifest load(const QString &applicationFolder);
    // The manifest of the running program.
    static BundleManifest main();
    // The application folder of the running program: the parent of the executable's folder.
    static QString runningApplicationFolder();

    QString applicationFolder() const { return m_applicationFolder; }
    std::optional<QString> identifier() const { return text(identifierKey); }
    // The value of `key` when it is a JSON string; absent for a missing key or another type.
    std::optional<QString> text(const QString &key) const;
    // The value of `key` read as a Boolean: true or false, or a number 0 or 1; anything else is false.
    bool flag(const QString &key) const;

private:
    // Strings become QString, Booleans bool, numbers double; other JSON values are kept as an invalid
    // QVariant so that they count as present but of the wrong type.
    QHash<QString, QVariant> m_values;
    QString m_applicationFolder;
};
