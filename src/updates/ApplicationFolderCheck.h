#pragma once

#include "updates/UpdateInstallError.h"

#include <QString>
#include <optional>

// Which application folders the update machinery may touch: where the running one lives, and whether
// a staged one is a newer build of the same application that may replace it.
namespace ApplicationFolderCheck {

inline const QString executableKey = QStringLiteral("CFBundleExecutable");
inline const QString versionKey = QStringLiteral("CFBundleShortVersionString");
inline const QString buildKey = QStringLiteral("CFBundleVersion");

struct Location
{
    QString folder; // resolved, absent on failure
    std::optional<UpdateInstallError> error;
};

// The running application folder with every link in its path resolved; `location` when the folder
// is itself a link or holds no manifest.
Location installationLocation(const QString &applicationFolder);

// Whether the folder's own file system takes the staging folder and the swap: a local, writable
// volume the user may write to. `location` otherwise.
std::optional<UpdateInstallError> replaceableInPlace(const QString &parentFolder);

// Whether `candidate` holds a manifest whose version and build the application reads and an x86-64
// ELF executable in bin/ under the name the manifest gives. `signature` otherwise.
std::optional<UpdateInstallError> runnable(const QString &candidate);

// Whether `candidate` could replace any installed build at all: runnable, and every entry of its
// tree keeps the package rules (UpdateArchive::firstRefusal). `signature` otherwise.
std::optional<UpdateInstallError> offerable(const QString &candidate);

// Whether `candidate` may replace `installed`: offerable, the same identifier, a strictly newer
// version and build, the expected version and build exactly as written when given, and the same
// executable name. `signature` otherwise.
std::optional<UpdateInstallError> verifyApplication(const QString &candidate, const QString &installed,
                                                    const std::optional<QString> &version,
                                                    const std::optional<QString> &build);

// Whether a file starts as a 64-bit little-endian x86-64 ELF file.
bool isX86_64Executable(const QString &path);

} // namespace ApplicationFolderCheck
