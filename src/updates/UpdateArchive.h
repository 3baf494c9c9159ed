#pragma once

#include "updates/UpdateInstallError.h"

#include <QString>
#include <chrono>
#include <optional>

// Unpacks an update package (a .tar.xz holding the application folder "Kestrela" at its root) and
// packs one. Unpacking checks every entry before it is written: nothing outside "Kestrela/", no
// absolute or ".." names, no line feed in a name or link, only folders, regular files and links that
// stay inside, no set-id or sticky bits, nothing writable by others; owners are never restored. What
// it writes is bounded by the package's size (`unpackedByteLimit`) as well as by time.
namespace UpdateArchive {

inline const QString rootName = QStringLiteral("Kestrela");

// An application folder packs to about an eighth of its size (the face helper's packages compress
// well; 324 MB to 41 MB with xz -6); a package that unpacks to twice that ratio and more is a
// compression bomb.
inline constexpr qint64 unpackedSizeFactor = 16;
// Room for the smallest packages, whose headers weigh more than their content.
inline constexpr qint64 unpackedSizeAllowance = 1 << 20;
// The most bytes a package of `packageBytes` may unpack to.
qint64 unpackedByteLimit(qint64 packageBytes);

// Unpacks into `destination` (an existing empty folder). A broken or oversized archive, a missing
// root folder or running past `limit` is `preparation`; an entry that breaks the rules is `signature`.
std::optional<UpdateInstallError> unpack(const QString &archive, const QString &destination,
                                         std::chrono::milliseconds limit = std::chrono::minutes(10));

// Packs the folder `applicationFolder` as "Kestrela" into a new .tar.xz; false on any failure.
// `compressionLevel` trades time for size (xz levels 0 to 9).
bool pack(const QString &applicationFolder, const QString &archive, int compressionLevel = 6);

} // namespace UpdateArchive
