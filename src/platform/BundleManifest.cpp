/*
 * Reads a JSON object from the application folder into a table of values and answers typed
 * questions about it. main finds the folder of the running program, load reads the file within a
 * size limit, and fromJson parses it. A file that cannot be opened, is too large or does not parse
 * gives a manifest without values that still knows its folder, so callers handle only absent keys.
 */
#include "platform/BundleManifest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <simdjson.h>

namespace {

// The manifest is a few hundred bytes; anything far larger is not a manifest of ours.
constexpr qint64 maximumManifestSize = 1 << 20;

// All numbers become double, so the readers below deal with one numeric type; integers beyond 2^53
// may lose exactness. Arrays, objects and null give an invalid QVariant. The unchecked getters are
// correct only because each case has already matched the type.
QVariant valueOf(simdjson::dom::element element)
{
    switch (element.type()) {
    case simdjson::dom::element_type::STRING: {
        // The view points into the parser's memory; fromUtf8 copies the text, so the value
        // outlives the parser.
        std::string_view text = element.get_string().value_unsafe();
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    case simdjson::dom::element_type::BOOL:
        return element.get_bool().value_unsafe();
    case simdjson::dom::element_type::INT64:
        return double(element.get_int64().value_unsafe());
    case simdjson::dom::element_type::UINT64:
        return double(element.get_uint64().value_unsafe());
    case simdjson::dom::element_type::DOUBLE:
        return element.get_double().value_unsafe();
    default:
        return QVariant();
    }
}

} // namespace

BundleManifest BundleManifest::fromJson(std::string_view json, const QString &applicationFolder)
{
    BundleManifest manifest;
    manifest.m_applicationFolder = applicationFolder;
    simdjson::dom::parser parser;
    // simdjson may read past the end of its input, so the text is copied into a buffer with the
    // padding it needs.
    simdjson::padded_string padded(json);
    simdjson::dom::object object;
    // One check covers both malformed JSON and a top level that is not an object, such as an
    // array.
    if (parser.parse(padded).get_object().get(object) != simdjson::SUCCESS)
        return manifest;
    for (auto field : object) {
        QString key = QString::fromUtf8(field.key.data(), qsizetype(field.key.size()));
        manifest.m_values.insert(key, valueOf(field.value));
    }
    return manifest;
}

BundleManifest BundleManifest::load(const QString &applicationFolder)
{
    QFile file(QDir(applicationFolder).filePath(fileName));
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumManifestSize) {
        BundleManifest empty;
        empty.m_applicationFolder = applicationFolder;
        return empty;
    }
    // The limit applies to the read as well, so a file that grows after the size check cannot
    // bring in more than 1 << 20 bytes.
    QByteArray bytes = file.read(maximumManifestSize);
    return fromJson(std::string_view(bytes.constData(), size_t(bytes.size())), applicationFolder);
}

BundleManifest BundleManifest::main()
{
    return load(runningApplicationFolder());
}

QString BundleManifest::runningApplicationFolder()
{
    // applicationDirPath needs an application object. Before one exists, the path comes from
    // resolving the process's own /proc link.
    QString executableFolder =
        QCoreApplication::instance()
            ? QCoreApplication::applicationDirPath()
            : QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
    // A program in /opt/app/bin gives /opt/app.
    return QDir::cleanPath(executableFolder + QStringLiteral("/.."));
}

// Nothing is converted: a number or a flag stored under the key gives no text, just as a missing
// key does.
std::optional<QString> BundleManifest::text(const QString &key) const
{
    auto found = m_values.constFind(key);
    if (found == m_values.constEnd() || found->typeId() != QMetaType::QString)
        return std::nullopt;
    return found->toString();
}

// JSON true and the number 1 count as set; 2, the text "true" and a missing key do not.
bool BundleManifest::flag(const QString &key) const
{
    auto found = m_values.constFind(key);
    if (found == m_values.constEnd())
        return false;
    if (found->typeId() == QMetaType::Bool)
        return found->toBool();
    if (found->typeId() == QMetaType::Double)
        return found->toDouble() == 1.0;
    return false;
}
