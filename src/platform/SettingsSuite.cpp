/*
 * Lays an INI file over defaults held in memory. open() checks the name before it becomes part of
 * a path, and the typed getters all go through value(), which prefers what is stored to what is
 * registered. They accept several types because values read from the file come back as text, while
 * registered defaults keep the type they were given.
 */
#include "platform/SettingsSuite.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <cmath>

QString SettingsSuite::defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Kestrela"));
}

bool SettingsSuite::acceptsName(const QString &name)
{
    // Refusing a leading dot also rules out "." and "..", and with the separators refused the file
    // stays directly inside the folder.
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/')) &&
           !name.contains(QChar(0)) && !name.contains(QLatin1Char('\\'));
}

std::optional<SettingsSuite> SettingsSuite::open(const QString &name, const QString &folder)
{
    if (!acceptsName(name))
        return std::nullopt;
    return SettingsSuite(name, QDir(folder).filePath(name + QStringLiteral(".ini")));
}

SettingsSuite::SettingsSuite(const QString &name, const QString &filePath)
    : m_name(name), m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

// Defined here, where QSettings is a complete type, because the header only declares it and
// unique_ptr needs the full type to delete it. A moved-from suite has no QSettings left, so its
// file methods must not be called.
SettingsSuite::SettingsSuite(SettingsSuite &&) noexcept = default;
SettingsSuite &SettingsSuite::operator=(SettingsSuite &&) noexcept = default;
SettingsSuite::~SettingsSuite() = default;

QString SettingsSuite::filePath() const
{
    return m_settings->fileName();
}

void SettingsSuite::registerDefaults(const QHash<QString, QVariant> &defaults)
{
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it)
        m_registered.insert(it.key(), it.value());
}

bool SettingsSuite::contains(const QString &key) const
{
    return m_settings->contains(key);
}

QVariant SettingsSuite::value(const QString &key) const
{
    // Tests for presence, not for content: a stored false or empty text still wins over a
    // registered default.
    if (m_settings->contains(key))
        return m_settings->value(key);
    return m_registered.value(key);
}

bool SettingsSuite::boolValue(const QString &key) const
{
    QVariant stored = value(key);
    switch (stored.typeId()) {
    case QMetaType::Bool:
        return stored.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return stored.toDouble() != 0.0;
    case QMetaType::QString: {
        // The INI file keeps every value as text.
        QString text = stored.toString().trimmed().toLower();
        if (text == QStringLiteral("true") || text == QStringLiteral("yes"))
            return true;
        bool isNumber = false;
        double number = text.toDouble(&isNumber);
        // "2" is true and "0.0" false; text that is no number, such as "no" or "on", is false.
        return isNumber && number != 0.0;
    }
    default:
        return false;
    }
}

qint64 SettingsSuite::integerValue(const QString &key) const
{
    QVariant stored = value(key);
    switch (stored.typeId()) {
    case QMetaType::Bool:
        return stored.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::LongLong:
        return stored.toLongLong();
    case QMetaType::Double:
    case QMetaType::QString: {
        bool isInteger = false;
        // Tried as an integer first because a double holds only 53 bits exactly:
        // "9007199254740993" would come back ending in 2.
        qint64 integer = stored.toString().trimmed().toLongLong(&isInteger);
        if (isInteger)
            return integer;
        bool isNumber = false;
        double number = stored.toString().trimmed().toDouble(&isNumber);
        // The text may spell "inf" or "nan", and converting a double beyond the 64-bit range is
        // undefined; 9.2e18 lies just under 2^63. "-2.7" passes and gives -2.
        if (!isNumber || !std::isfinite(number) || std::fabs(number) >= 9.2e18)
            return 0;
        return qint64(std::trunc(number));
    }
    default:
        return 0;
    }
}

QString SettingsSuite::textValue(const QString &key) const
{
    QVariant stored = value(key);
    return stored.isValid() ? stored.toString() : QString();
}

void SettingsSuite::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
}

void SettingsSuite::remove(const QString &key)
{
    m_settings->remove(key);
}

bool SettingsSuite::sync()
{
    // Works both ways: it also takes in changes that others have written to the file.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}
