#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class QSettings;

// One named set of user settings, kept as an INI file "<name>.ini" in a settings folder (by default
// ~/.config/Kestrela). Defaults registered on an object answer for keys that hold no stored value; they
// are never written. Objects of the same suite share one file, and Qt keeps them in step within the process.
class SettingsSuite
{
public:
    // The folder that holds every suite of the user: "Kestrela" in the XDG configuration folder.
    static QString defaultFolder();
    // Whether `name` can name a suite: a plain file name, not hidden, without separators or NUL.
    static bool acceptsName(const QString &name);
    // The suite `name` in `folder`, or none when the name is refused.
    static std::optional<SettingsSuite> open(const QString &name, const QString &folder = defaultFolder());

    SettingsSuite(SettingsSuite &&) noexcept;
    SettingsSuite &operator=(SettingsSuite &&) noexcept;
    ~SettingsSuite();

    QString name() const { return m_name; }
    QString filePath() const;

    // Adds to the registered defaults of this object; a later registration of a key replaces the earlier.
    void registerDefaults(const QHash<QString, QVariant> &defaults);

    bool contains(const QString &key) const;
    // The stored value, else the registered default, else an invalid QVariant.
    QVariant value(const QString &key) const;
    // Texts "true"/"yes" and non-zero numbers are true; a missing key without default is false.
    bool boolValue(const QString &key) const;
    // Numbers and numeric texts (fractions cut towards zero); anything else, and a missing key, is 0.
    qint64 integerValue(const QString &key) const;
    // The value as text, or an empty text when missing.
    QString textValue(const QString &key) const;

    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    // Writes pending changes to the file now; false when the file could not be written.
    bool sync();

private:
    SettingsSuite(const QString &name, const QString &filePath);

    QString m_name;
    std::unique_ptr<QSettings> m_settings;
    QHash<QString, QVariant> m_registered;
};
