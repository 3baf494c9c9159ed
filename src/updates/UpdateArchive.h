#pragma once

#include "updates/UpdateInstallError.h"

#include <QString>
#include <chrono>
#include <optional>

// Unpacks an update package (a .tar.xz holding the application folder "Kestrela" at its root) and
// packs one. Unpacking checks every entry before it is written: nothing outside "Kestrela/", no
// absolute or ".." names, only folders, regular files and links that stay inside, no set-id bits;
// owners are never restored.
namespace UpdateArchive {

inline const QString rootName = QStringLiteral("Kestrela");

// Unpacks into `destination` (an existing empty folder). A broken or oversized archive, a missing
// root folder or running past `limit` is `preparation`; an entry that breaks the rules is `signature`.
std::optional<UpdateInstallError> unpack(const QString &archive, const QString &destination,
                                         std::chrono::milliseconds limit = std::chrono::minutes(10));

// Packs the folder `applicationFolder` as "Kestrela" into a new .tar.xz; false on any failure.
// `compressionLevel` trades time for size (xz levels 0 to 9).
bool pack(const QString &applicationFolder, const QString &archive, int compressionLevel = 6);

} // namespace UpdateArchive
