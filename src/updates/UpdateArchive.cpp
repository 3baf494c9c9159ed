#include "updates/UpdateArchive.h"

#include "updates/TreePolicy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

struct ReadFree
{
    void operator()(archive *a) const { archive_read_free(a); }
};
struct WriteFree
{
    void operator()(archive *a) const { archive_write_free(a); }
};
struct EntryFree
{
    void operator()(archive_entry *e) const { archive_entry_free(e); }
};
using Reader = std::unique_ptr<archive, ReadFree>;
using Writer = std::unique_ptr<archive, WriteFree>;
using Entry = std::unique_ptr<archive_entry, EntryFree>;

QString entryName(const char *utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// Whether a name lies in the application folder of the package (or is that folder).
bool insideRoot(const QString &name)
{
    QString plain = name;
    while (plain.endsWith(u'/'))
        plain.chop(1);
    return TreePolicy::plainRelativePath(plain) &&
           (plain == UpdateArchive::rootName || plain.startsWith(UpdateArchive::rootName + u'/'));
}

// A line feed in a name would split the lines of every list and log that names the file.
bool plainName(const QString &name)
{
    return !name.contains(u'\n') && !name.contains(u'\r');
}

} // namespace

qint64 UpdateArchive::unpackedByteLimit(qint64 packageBytes)
{
    return std::max(packageBytes, qint64(0)) * unpackedSizeFactor + unpackedSizeAllowance;
}

qint64 UpdateArchive::unpackedEntryLimit(qint64 packageBytes)
{
    return std::max(packageBytes, qint64(0)) / packedBytesPerEntry + unpackedEntryAllowance;
}

std::optional<UpdateArchive::EntryRefusal> UpdateArchive::refusal(archive_entry *entry)
{
    const QString name = entryName(archive_entry_pathname_utf8(entry));
    if (!insideRoot(name))
        return EntryRefusal::outsideTheFolder;
    if (!plainName(name))
        return EntryRefusal::lineBreakInName;
    const mode_t mode = archive_entry_mode(entry);
    if (mode & (S_ISUID | S_ISGID | S_ISVTX))
        return EntryRefusal::setIdOrSticky;
    // Nobody else may change the program; a link's own mode means nothing.
    if ((mode & S_IWOTH) && archive_entry_filetype(entry) != AE_IFLNK)
        return EntryRefusal::writableByOthers;
    if (const char *hardlink = archive_entry_hardlink_utf8(entry)) {
        if (!insideRoot(entryName(hardlink)) || !plainName(entryName(hardlink)))
            return EntryRefusal::linkLeavingTheFolder;
        return std::nullopt;
    }
    switch (archive_entry_filetype(entry)) {
    case AE_IFDIR:
    case AE_IFREG:
        return std::nullopt;
    case AE_IFLNK: {
        QString plain = name;
        while (plain.endsWith(u'/'))
            plain.chop(1);
        if (plain == rootName)
            return EntryRefusal::rootIsALink;
        // Measured from the application folder, not from the archive's root above it.
        const QString target = entryName(archive_entry_symlink_utf8(entry));
        if (!plainName(target) || !TreePolicy::linkStaysInside(plain.mid(rootName.size() + 1), target))
            return EntryRefusal::linkLeavingTheFolder;
        return std::nullopt;
    }
    default:
        return EntryRefusal::notAFileFolderOrLink;
    }
}

QString UpdateArchive::describe(EntryRefusal refusal)
{
    switch (refusal) {
    case EntryRefusal::outsideTheFolder:
        return QStringLiteral("outside the application folder, or a name with . or .. parts");
    case EntryRefusal::lineBreakInName:
        return QStringLiteral("a line break in the name or link");
    case EntryRefusal::setIdOrSticky:
        return QStringLiteral("a set-user-id, set-group-id or sticky bit");
    case EntryRefusal::writableByOthers:
        return QStringLiteral("writable by others");
    case EntryRefusal::linkLeavingTheFolder:
        return QStringLiteral("a link that leaves the application folder");
    case EntryRefusal::rootIsALink:
        return QStringLiteral(
            "the application folder itself is a symbolic link; name the folder it leads to");
    case EntryRefusal::notAFileFolderOrLink:
        return QStringLiteral("neither a file, a folder nor a link (a pipe, a socket or a device)");
    }
    return {};
}

std::optional<UpdateInstallError>
UpdateArchive::unpack(const QString &archivePath, const QString &destination, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    Reader reader(archive_read_new());
    Writer writer(archive_write_disk_new());
    if (!reader || !writer)
        return UpdateInstallError::preparation;
    archive_read_support_format_tar(reader.get());
    archive_read_support_filter_xz(reader.get());
    // Names are checked to be relative before they are placed under the destination, so the written
    // names are absolute; the destination is resolved first so that no link in it trips the link check.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME |
                                                     ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                     ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(), 1 << 20) !=
        ARCHIVE_OK)
        return UpdateInstallError::preparation;

    const QString resolved = QFileInfo(destination).canonicalFilePath();
    if (resolved.isEmpty())
        return UpdateInstallError::preparation;
    const QByteArray base = QFile::encodeName(resolved) + '/';
    const qint64 packageBytes = QFileInfo(archivePath).size();
    const qint64 byteLimit = unpackedByteLimit(packageBytes);
    const qint64 entryLimit = unpackedEntryLimit(packageBytes);
    qint64 unpacked = 0;
    qint64 entries = 0;
    archive_entry *entry = nullptr;
    bool sawRoot = false;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status != ARCHIVE_OK)
            return UpdateInstallError::preparation;
        if (refusal(entry))
            return UpdateInstallError::signature;
        if (++entries > entryLimit)
            return UpdateInstallError::preparation;
        sawRoot = true;
        const QByteArray target = base + archive_entry_pathname(entry);
        archive_entry_copy_pathname(entry, target.constData());
        if (const char *hardlink = archive_entry_hardlink(entry)) {
            const QByteArray linkTarget = base + hardlink;
            archive_entry_copy_hardlink(entry, linkTarget.constData());
        }
        // A file's announced size is refused before anything of it is written; what it really
        // holds is counted as it comes (holes included), whatever the header said.
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > byteLimit - unpacked)
            return UpdateInstallError::preparation;
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK)
            return UpdateInstallError::preparation;
        const void *block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        qint64 entryEnd = 0;
        for (;;) {
            if (std::chrono::steady_clock::now() > deadline)
                return UpdateInstallError::preparation;
            const int read = archive_read_data_block(reader.get(), &block, &size, &offset);
            if (read == ARCHIVE_EOF)
                break;
            if (read != ARCHIVE_OK || offset < 0)
                return UpdateInstallError::preparation;
            entryEnd = std::max(entryEnd, qint64(offset) + qint64(size));
            if (entryEnd > byteLimit - unpacked ||
                archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK)
                return UpdateInstallError::preparation;
        }
        unpacked += entryEnd;
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK)
            return UpdateInstallError::preparation;
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK || !sawRoot)
        return UpdateInstallError::preparation;
    if (!QFileInfo(QDir(destination).filePath(rootName)).isDir())
        return UpdateInstallError::preparation;
    return std::nullopt;
}

namespace {

// One entry of an application folder as the package holds it, and where its content is read from.
struct FolderEntry
{
    QString path;
    Entry entry;
};

// An application folder read from disk in one walk, or the first entry the package rules refuse.
struct FolderEntries
{
    std::vector<FolderEntry> entries;
    QString refused;
    bool read = false;
};

// Reads the entry at `path` (never following a link) under the package name `name`; nothing when it
// cannot be read.
Entry readEntry(archive *disk, const QString &path, const QString &name)
{
    Entry entry(archive_entry_new());
    const QByteArray native = QFile::encodeName(path);
    archive_entry_copy_sourcepath(entry.get(), native.constData());
    if (archive_read_disk_entry_from_file(disk, entry.get(), -1, nullptr) != ARCHIVE_OK)
        return {};
    // In UTF-8, as the package records names and as unpacking reads them, without a detour through
    // the locale: the install helper checks the staged folder before the program has set one.
    archive_entry_set_pathname_utf8(entry.get(), name.toUtf8().constData());
    if (const char *target = archive_entry_symlink(entry.get()))
        archive_entry_set_symlink_utf8(entry.get(), QFile::decodeName(target).toUtf8().constData());
    // Owners mean nothing on the receiving machine.
    archive_entry_set_uid(entry.get(), 0);
    archive_entry_set_gid(entry.get(), 0);
    archive_entry_set_uname(entry.get(), "");
    archive_entry_set_gname(entry.get(), "");
    return entry;
}

struct DirectoryClose
{
    void operator()(DIR *directory) const { ::closedir(directory); }
};

// Every entry under `folder` (a native path), never following a link, added to `paths`. False when a
// folder cannot be read, or at the first name that is not UTF-8 (its native path in `notUtf8`): a
// package records names in UTF-8, and Qt's own listing leaves such a name out without a word.
bool listFolder(const QByteArray &folder, QStringList &paths, QByteArray &notUtf8)
{
    const std::unique_ptr<DIR, DirectoryClose> directory(::opendir(folder.constData()));
    if (!directory)
        return false;
    while (const dirent *entry = ::readdir(directory.get())) {
        const QByteArrayView name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = folder + '/' + name.toByteArray();
        if (!name.isValidUtf8()) {
            notUtf8 = path;
            return false;
        }
        paths.append(QFile::decodeName(path));
        struct stat facts = {};
        if (::lstat(path.constData(), &facts) != 0)
            return false;
        if (S_ISDIR(facts.st_mode) && !listFolder(path, paths, notUtf8))
            return false;
    }
    return true;
}

// The whole folder is checked before a byte of the package is written: a refusal costs a walk of the
// folder, not the packing of everything that sorts before the entry refused.
FolderEntries readFolder(const QString &applicationFolder)
{
    FolderEntries folder;
    Reader disk(archive_read_disk_new());
    if (!disk)
        return folder;
    archive_read_disk_set_symlink_physical(disk.get());
    // Unpacking restores no extended attributes, access lists or file flags, and a file with holes
    // packs whole; looking for any of them would open every file before the folder's check is done.
    archive_read_disk_set_behavior(disk.get(), ARCHIVE_READDISK_NO_XATTR | ARCHIVE_READDISK_NO_ACL |
                                                   ARCHIVE_READDISK_NO_FFLAGS | ARCHIVE_READDISK_NO_SPARSE);
    const QDir root(applicationFolder);
    const auto add = [&](const QString &path, const QString &name) {
        Entry entry = readEntry(disk.get(), path, name);
        if (!entry)
            return false;
        if (const std::optional<UpdateArchive::EntryRefusal> refused = UpdateArchive::refusal(entry.get())) {
            folder.refused = name + QStringLiteral(": ") + UpdateArchive::describe(*refused);
            return false;
        }
        folder.entries.push_back({path, std::move(entry)});
        return true;
    };
    if (!add(root.absolutePath(), UpdateArchive::rootName))
        return folder;
    if (archive_entry_filetype(folder.entries.front().entry.get()) != AE_IFDIR) {
        folder.refused = UpdateArchive::rootName + QStringLiteral(": not a folder");
        return folder;
    }
    QStringList paths;
    QByteArray notUtf8;
    if (!listFolder(QFile::encodeName(root.absolutePath()), paths, notUtf8)) {
        if (!notUtf8.isNull())
            folder.refused = UpdateArchive::rootName + u'/' +
                             root.relativeFilePath(QString::fromUtf8(notUtf8)) +
                             QStringLiteral(": a name that is not UTF-8, which no package can hold");
        return folder;
    }
    std::sort(paths.begin(), paths.end());
    for (const QString &path : std::as_const(paths)) {
        if (!add(path, UpdateArchive::rootName + u'/' + root.relativeFilePath(path)))
            return folder;
    }
    folder.read = true;
    return folder;
}

// What xz would make of a folder, told quickly: a file up to `wholeFileBytes` as if it did not pack at
// all (most of an application folder, and never read for it), a larger one as zlib's fastest level,
// which packs worse than xz, packs `samplesPerFile` pieces spread over it; and room for every entry's
// header. So the guess is never smaller than the package, and a folder that packs too well even so is
// refused before the minutes packing it would take (two gigabytes of zeros: 43 s).
constexpr qint64 wholeFileBytes = 64 * 1024;
constexpr qint64 sampleBytes = 8 * 1024;
constexpr qint64 samplesPerFile = 8;
constexpr qint64 headerBytes = 64;

// About what the regular file at `path` of `size` bytes packs to; its size when it is small or cannot
// be read.
qint64 likelyPackedFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (size <= wholeFileBytes || !file.open(QIODevice::ReadOnly))
        return std::max(size, qint64(0));
    qint64 read = 0;
    qint64 packed = 0;
    for (qint64 piece = 0; piece < samplesPerFile; ++piece) {
        if (!file.seek((size - sampleBytes) / (samplesPerFile - 1) * piece))
            return size;
        const QByteArray sample = file.read(sampleBytes);
        read += sample.size();
        // qCompress puts the length in four bytes before zlib's stream.
        packed += sample.isEmpty() ? 0 : qCompress(sample, 1).size() - 4;
    }
    return read > 0 ? qint64(double(size) * double(packed) / double(read)) : size;
}

UpdateArchive::Estimate estimated(const std::vector<FolderEntry> &entries)
{
    UpdateArchive::Estimate estimate;
    for (const FolderEntry &item : entries) {
        estimate.packageBytes += headerBytes;
        if (archive_entry_filetype(item.entry.get()) != AE_IFREG)
            continue;
        const qint64 size = archive_entry_size(item.entry.get());
        estimate.bytes += size;
        estimate.packageBytes += likelyPackedFile(item.path, size);
    }
    return estimate;
}

} // namespace

std::optional<QString> UpdateArchive::firstRefusal(const QString &applicationFolder)
{
    const FolderEntries folder = readFolder(applicationFolder);
    if (!folder.refused.isEmpty())
        return folder.refused;
    if (!folder.read)
        return UpdateArchive::rootName + QStringLiteral(": cannot be read");
    return std::nullopt;
}

UpdateArchive::Packed UpdateArchive::pack(const QString &applicationFolder, const QString &archivePath,
                                          int compressionLevel)
{
    Packed packed;
    const FolderEntries folder = readFolder(applicationFolder);
    packed.refused = folder.refused;
    if (!folder.read)
        return packed;
    if (const Estimate estimate = estimated(folder.entries);
        estimate.bytes > unpackedByteLimit(estimate.packageBytes)) {
        packed.packsTooWell = estimate;
        return packed;
    }

    Writer writer(archive_write_new());
    if (!writer || archive_write_set_format_pax_restricted(writer.get()) != ARCHIVE_OK ||
        archive_write_add_filter_xz(writer.get()) != ARCHIVE_OK)
        return packed;
    const QByteArray level = QByteArray::number(compressionLevel);
    archive_write_set_filter_option(writer.get(), "xz", "compression-level", level.constData());
    if (archive_write_open_filename(writer.get(), QFile::encodeName(archivePath).constData()) != ARCHIVE_OK)
        return packed;
    // Nothing half-written stays behind a failure.
    struct Unwritten
    {
        const QString &path;
        const Packed &packed;
        ~Unwritten()
        {
            if (!packed.written)
                QFile::remove(path);
        }
    } unwritten{archivePath, packed};

    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (const FolderEntry &item : folder.entries) {
        if (archive_write_header(writer.get(), item.entry.get()) != ARCHIVE_OK)
            return packed;
        ++packed.contents.entries;
        if (archive_entry_filetype(item.entry.get()) == AE_IFREG) {
            QFile file(item.path);
            if (!file.open(QIODevice::ReadOnly))
                return packed;
            for (;;) {
                const qint64 read = file.read(buffer.data(), buffer.size());
                if (read < 0)
                    return packed;
                if (read == 0)
                    break;
                if (archive_write_data(writer.get(), buffer.constData(), size_t(read)) != read)
                    return packed;
                packed.contents.bytes += read;
            }
        }
    }
    packed.written = archive_write_close(writer.get()) == ARCHIVE_OK;
    return packed;
}
