/*
 * Packs an application folder into a tar.xz package and unpacks such a package, holding both
 * directions to one set of entry rules and limits. Unpacking checks each entry just before writing
 * it, while packing and the check of a folder on disk read the whole folder first and stop at an
 * entry that is refused. The limits grow with the package's size, so a small package cannot fill
 * the disk. A failed unpack leaves what it had written to the caller, but a failed pack removes
 * its archive.
 */
#include "updates/UpdateArchive.h"

#include "updates/ArchiveHandles.h"
#include "updates/PackageFolder.h"
#include "updates/TreePolicy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>

namespace {

using ArchiveHandles::Reader;
using ArchiveHandles::Writer;

// libarchive gives null when there is no name or it cannot be turned into UTF-8. The empty string
// returned then fails the path rules, so such an entry is refused.
QString entryName(const char *utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// Whether a name lies in the application folder of the package (or is that folder).
bool insideRoot(const QString &name)
{
    QString plain = name;
    // Folder entries in a tar may end in a slash, and the root written that way must still count
    // as the root.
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
    // A negative size counts as zero, so the allowance is the least this limit can be.
    return std::max(packageBytes, qint64(0)) * unpackedSizeFactor + unpackedSizeAllowance;
}

qint64 UpdateArchive::unpackedEntryLimit(qint64 packageBytes)
{
    return std::max(packageBytes, qint64(0)) / packedBytesPerEntry + unpackedEntryAllowance;
}

std::optional<UpdateArchive::EntryRefusal> UpdateArchive::refusal(archive_entry *entry)
{
    // Works on the name as the package records it, relative to the archive's root. Unpacking must
    // therefore call this before it puts the destination in front, since an absolute name is
    // refused.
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
    // A hard link's target is named from the archive's root, like an entry, so it gets the entry's
    // own name checks rather than the symbolic link rule.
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
        // Must come before the root's name and its slash are cut off below, because the root
        // itself has nothing after them.
        if (plain == rootName)
            return EntryRefusal::rootIsALink;
        // Measured from the application folder, not from the archive's root above it.
        const QString target = entryName(archive_entry_symlink_utf8(entry));
        // For a link at lib/a below the root, ../bin/b passes, as one step up from lib reaches the
        // root. ../../b would climb above it and is refused.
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
    // With no default case, a compiler that warns about unhandled values points out a new refusal
    // that has no words yet.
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
    // The steady clock keeps a change of the system time from stretching or cutting the limit.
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

    // Empty when the destination does not exist, so the caller has to create it first.
    const QString resolved = QFileInfo(destination).canonicalFilePath();
    if (resolved.isEmpty())
        return UpdateInstallError::preparation;
    const QByteArray base = QFile::encodeName(resolved) + '/';
    const qint64 packageBytes = QFileInfo(archivePath).size();
    const qint64 byteLimit = unpackedByteLimit(packageBytes);
    const qint64 entryLimit = unpackedEntryLimit(packageBytes);
    // Never exceeds the byte limit, so the limit minus this count never goes negative. Comparing a
    // size with that remainder avoids a sum that a huge announced size could overflow.
    qint64 unpacked = 0;
    qint64 entries = 0;
    archive_entry *entry = nullptr;
    bool sawRoot = false;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        // A libarchive warning ends the unpacking too, not just an error.
        if (status != ARCHIVE_OK)
            return UpdateInstallError::preparation;
        // A broken entry rule is the one failure reported as a signature error; the others here
        // count as preparation.
        if (refusal(entry))
            return UpdateInstallError::signature;
        // Empty files and folders add no bytes, so the byte limit alone would not hold back their
        // number.
        if (++entries > entryLimit)
            return UpdateInstallError::preparation;
        // Any entry that passed the refusal sets this, so it stays false only for an archive
        // without entries.
        sawRoot = true;
        const QByteArray target = base + archive_entry_pathname(entry);
        archive_entry_copy_pathname(entry, target.constData());
        // The link target needs the same base as the names, or it would be looked up from the
        // process's working folder.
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
        // The furthest end of any block, not the sum of the blocks: 4096 bytes at offset 1048576
        // count as 1052672.
        qint64 entryEnd = 0;
        for (;;) {
            // Tested before each block and so at least once per entry, which makes entries without
            // content count against the time as well.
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
    // libarchive leaves some folder modes and times until the close, so it can still fail after
    // the last entry.
    if (archive_write_close(writer.get()) != ARCHIVE_OK || !sawRoot)
        return UpdateInstallError::preparation;
    // A package whose root is a plain file passes the entry rules and is turned down here.
    if (!QFileInfo(QDir(destination).filePath(rootName)).isDir())
        return UpdateInstallError::preparation;
    return std::nullopt;
}

std::optional<QString> UpdateArchive::firstRefusal(const QString &applicationFolder)
{
    // A refusal also leaves the folder marked as not read, so the refusal is looked at first to
    // keep its exact words.
    const PackageFolder::Entries folder = PackageFolder::read(applicationFolder);
    if (!folder.refused.isEmpty())
        return folder.refused;
    if (!folder.read)
        return UpdateArchive::rootName + QStringLiteral(": cannot be read");
    return std::nullopt;
}

UpdateArchive::Packed UpdateArchive::pack(const QString &applicationFolder, const QString &archivePath,
                                          int compressionLevel)
{
    // Each early return leaves this marked as not written. The refusal or the estimate gives the
    // reason, and with neither set, reading or writing failed.
    Packed packed;
    const PackageFolder::Entries folder = PackageFolder::read(applicationFolder);
    packed.refused = folder.refused;
    if (!folder.read)
        return packed;
    // The guess is made to err high and the limit rises with package size, so this stops hopeless
    // folders before the slow compression. The caller still has to compare the real size
    // afterwards.
    if (const Estimate estimate = PackageFolder::estimate(folder.entries);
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
            // Set up only after the archive was opened, so an earlier return leaves a file already
            // at that path alone. The flag is read through the reference as the function returns,
            // whichever way it leaves.
            if (!packed.written)
                QFile::remove(path);
        }
    } unwritten{archivePath, packed};

    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (const PackageFolder::Entry &item : folder.entries) {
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
                // The header has already announced the size found when the folder was read, and
                // libarchive takes no more than that. A file that has grown since gives a short
                // count and ends the packing.
                if (archive_write_data(writer.get(), buffer.constData(), size_t(read)) != read)
                    return packed;
                packed.contents.bytes += read;
            }
        }
    }
    // xz writes its last data at the close, so success is known only now, and setting the flag
    // keeps the archive from being removed.
    packed.written = archive_write_close(writer.get()) == ARCHIVE_OK;
    return packed;
}
