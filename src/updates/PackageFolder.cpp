#include "updates/PackageFolder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

using ArchiveHandles::EntryHandle;
using ArchiveHandles::Reader;

namespace {

// Reads the entry at `path` (never following a link) under the package name `name`; nothing when it
// cannot be read.
EntryHandle readEntry(archive *disk, const QString &path, const QString &name)
{
    EntryHandle entry(archive_entry_new());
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

} // namespace

PackageFolder::Entries PackageFolder::read(const QString &applicationFolder)
{
    Entries folder;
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
        EntryHandle entry = readEntry(disk.get(), path, name);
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

namespace {

// What xz would make of a folder, told quickly: a file up to `wholeFileBytes` as if it did not pack at
// all (most of an application folder, and never read for it), a larger one as zlib's fastest level,
// which packs worse than xz, packs `samplesPerFile` pieces spread over it, each at a place chosen at
// random within its share of the file (at places known beforehand, a file of zeros with random bytes
// just there would pass for one that does not pack); and room for every entry's header. So the guess
// is never smaller than the package, and a folder that packs too well even so is refused before the
// minutes packing it would take (two gigabytes of zeros: 43 s).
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
    const qint64 share = (size - sampleBytes) / samplesPerFile + 1;
    for (qint64 piece = 0; piece < samplesPerFile; ++piece) {
        if (!file.seek(
                std::min(piece * share + QRandomGenerator::global()->bounded(share), size - sampleBytes)))
            return size;
        const QByteArray sample = file.read(sampleBytes);
        read += sample.size();
        // qCompress puts the length in four bytes before zlib's stream.
        packed += sample.isEmpty() ? 0 : qCompress(sample, 1).size() - 4;
    }
    return read > 0 ? qint64(double(size) * double(packed) / double(read)) : size;
}

} // namespace

UpdateArchive::Estimate PackageFolder::estimate(const std::vector<Entry> &entries)
{
    UpdateArchive::Estimate estimate;
    for (const Entry &item : entries) {
        estimate.packageBytes += headerBytes;
        if (archive_entry_filetype(item.entry.get()) != AE_IFREG)
            continue;
        const qint64 size = archive_entry_size(item.entry.get());
        estimate.bytes += size;
        estimate.packageBytes += likelyPackedFile(item.path, size);
    }
    return estimate;
}
