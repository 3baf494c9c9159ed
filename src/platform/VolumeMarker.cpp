/*
 * Gets a volume's identity from its marker in two stages: read checks the opened file and loads it
 * whole, then identityFromJson checks format, version and id in turn. A failure at either stage
 * gives no identity, without telling the cause. Other keys in the object are ignored.
 */
#include "platform/VolumeMarker.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <simdjson.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A marker is a few dozen bytes; refuse to read anything large that someone put in its place.
constexpr off_t maximumMarkerSize = 64 * 1024;

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

bool VolumeMarker::isUuidText(std::string_view text)
{
    // 32 digits and 4 dashes; groups of 8, 4, 4, 4 and 12 put the dashes at 8, 13, 18 and 23.
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !isHexDigit(text[i]))
            return false;
    }
    return true;
}

std::optional<QString> VolumeMarker::identityFromJson(std::string_view json)
{
    simdjson::dom::parser parser;
    simdjson::padded_string padded(json);
    simdjson::dom::object marker;
    if (parser.parse(padded).get_object().get(marker) != simdjson::SUCCESS)
        return std::nullopt;

    std::string_view format;
    if (marker["format"].get_string().get(format) != simdjson::SUCCESS || format != "KestrelaVolume")
        return std::nullopt;

    simdjson::dom::element version;
    if (marker["version"].get(version) != simdjson::SUCCESS)
        return std::nullopt;
    // The element's type follows the number's spelling: 1 arrives as INT64 and 1.0 as DOUBLE, and
    // both pass; a quoted "1" falls to the default and is refused.
    bool versionOne = false;
    switch (version.type()) {
    case simdjson::dom::element_type::INT64:
        versionOne = version.get_int64().value_unsafe() == 1;
        break;
    case simdjson::dom::element_type::UINT64:
        versionOne = version.get_uint64().value_unsafe() == 1;
        break;
    case simdjson::dom::element_type::DOUBLE:
        versionOne = version.get_double().value_unsafe() == 1.0;
        break;
    default:
        break;
    }
    if (!versionOne)
        return std::nullopt;

    std::string_view id;
    if (marker["id"].get_string().get(id) != simdjson::SUCCESS || !isUuidText(id))
        return std::nullopt;
    // Markers that differ only in letter case give one identity. `id` views the parser's memory,
    // which ends with this function, so the text is copied out.
    return identityPrefix + QString::fromLatin1(id.data(), qsizetype(id.size())).toLower();
}

std::optional<QString> VolumeMarker::read(const QString &volumePath)
{
    const QByteArray path = QFile::encodeName(QDir(volumePath).filePath(fileName));
    // Never through a symbolic link, and without blocking on a FIFO put in the marker's place.
    int descriptor = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0)
        return std::nullopt;
    struct stat status = {};
    std::optional<QString> identity;
    // Asked of the open descriptor, so the facts belong to the very file read below, whatever the
    // path names by then. The size is bounded before memory is taken for it.
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= maximumMarkerSize) {
        std::string text(size_t(status.st_size), '\0');
        size_t done = 0;
        while (done < text.size()) {
            ssize_t got = ::read(descriptor, text.data() + done, text.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += size_t(got);
        }
        // A file that shrank after fstat, or a read error, leaves `done` short and gives no
        // identity.
        if (done == text.size())
            identity = identityFromJson(text);
    }
    ::close(descriptor);
    return identity;
}
