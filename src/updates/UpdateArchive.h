#pragma once

#include "updates/UpdateInstallError.h"

#include <QString>
#include <chrono>
#include <optional>

struct archive_entry;

// Unpacks an update package (a .tar.xz holding the application folder "Kestrela" at its root) and
// packs one. Unpacking checks every entry before it is written: nothing outside "Kestrela/", no
// absolute or ".." names, no line feed in a name or link, only folders, regular files and links that
// stay inside ("Kestrela" itself is a folder), no set-id or sticky bits, nothing writable by others;
// owners are never restored. What
// it writes is bounded by the package's size (`unpackedByteLimit`, `unpackedEntryLimit`) as well as
// by time. Packing keeps the same rules, so the release tool never signs a package that every
// application would refuse.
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

// Every entry costs a file and its name however small it is: 200 000 empty files pack into 146 KB.
// An application folder packs at kilobytes per entry (8 200 files in 41 MB); a package holding more
// than one entry per `packedBytesPerEntry` is a bomb of names.
inline constexpr qint64 packedBytesPerEntry = 512;
inline constexpr qint64 unpackedEntryAllowance = 4096;
// The most entries (files, folders and links) a package of `packageBytes` may hold.
qint64 unpackedEntryLimit(qint64 packageBytes);

// Why an entry breaks the package rules.
enum class EntryRefusal
{
    outsideTheFolder,
    lineBreakInName,
    setIdOrSticky,
    writableByOthers,
    linkLeavingTheFolder,
    rootIsALink,
    notAFileFolderOrLink,
};
std::optional<EntryRefusal> refusal(archive_entry *entry);
// In the release tool's words.
QString describe(EntryRefusal refusal);

// What a package unpacks to, counted as unpacking counts it.
struct Contents
{
    qint64 bytes = 0;
    qint64 entries = 0;
};

// Unpacks into `destination` (an existing empty folder). A broken or oversized archive, a missing
// root folder or running past `limit` is `preparation`; an entry that breaks the rules is `signature`.
std::optional<UpdateInstallError> unpack(const QString &archive, const QString &destination,
                                         std::chrono::milliseconds limit = std::chrono::minutes(10));

// An application folder's bytes and about what they would pack to, found before packing.
struct Estimate
{
    qint64 bytes = 0;
    qint64 packageBytes = 0;
};

struct Packed
{
    bool written = false;
    // The first entry the package rules refuse ("Kestrela/bin/tool: writable by others"); the
    // package is then not even begun.
    QString refused = {};
    // Set when the folder's bytes are more than the application unpacks from a package of the size
    // they would pack to (zeros, a sparse file): found by a quick look, the package is not begun.
    std::optional<Estimate> packsTooWell = {};
    Contents contents = {};

    explicit operator bool() const { return written; }
};

// The first entry of the application folder on disk that breaks the package rules, in the release
// tool's words, or nothing when every entry keeps them. Reads the folder in one walk without
// following links; the folder itself must be a folder.
std::optional<QString> firstRefusal(const QString &applicationFolder);

// Packs the folder `applicationFolder` as "Kestrela" into a new .tar.xz; not written on any failure.
// The whole folder is checked (as `firstRefusal`, and for its bytes packing too well) before the
// package is made, so a refusal writes nothing. `compressionLevel` trades time for size (xz levels 0
// to 9).
Packed pack(const QString &applicationFolder, const QString &archive, int compressionLevel = 6);

} // namespace UpdateArchive
