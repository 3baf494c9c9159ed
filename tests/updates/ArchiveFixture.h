/*
 * Writes a list of entry descriptions to an xz-compressed tar through libarchive, passing names,
 * modes and link targets on as given. Entries are written in list order, and the first failure
 * stops the loop and makes the result false.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <archive.h>
#include <archive_entry.h>

// Writes a .tar.xz entry by entry, so tests can make packages no honest packer would.
struct ArchiveEntrySpec
{
    QByteArray name;
    // The AE_ type chooses how the entry is written; `content` is used only for regular files.
    unsigned type = AE_IFREG;
    unsigned mode = 0644;
    QByteArray content = {};
    QByteArray link = {};     // target of a symbolic link
    QByteArray hardlink = {}; // target of a hard link
    unsigned rdev = 0;
};

inline bool writeArchive(const QString &path, const QList<ArchiveEntrySpec> &entries)
{
    archive *writer = archive_write_new();
    archive_write_set_format_pax_restricted(writer);
    archive_write_add_filter_xz(writer);
    archive_write_set_filter_option(writer, "xz", "compression-level", "0");
    bool ok = archive_write_open_filename(writer, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (const ArchiveEntrySpec &spec : entries) {
        if (!ok)
            break;
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, spec.name.constData());
        archive_entry_set_filetype(entry, spec.type);
        archive_entry_set_perm(entry, spec.mode);
        if (!spec.link.isEmpty())
            archive_entry_set_symlink(entry, spec.link.constData());
        if (!spec.hardlink.isEmpty())
            archive_entry_set_hardlink(entry, spec.hardlink.constData());
        if (spec.rdev)
            archive_entry_set_rdev(entry, spec.rdev);
        // The header must announce the exact body size before any data; links, folders and devices
        // have no body, so theirs is 0.
        archive_entry_set_size(entry,
                               spec.type == AE_IFREG && spec.hardlink.isEmpty() ? spec.content.size() : 0);
        ok = archive_write_header(writer, entry) == ARCHIVE_OK;
        if (ok && spec.type == AE_IFREG && !spec.content.isEmpty())
            ok = archive_write_data(writer, spec.content.constData(), size_t(spec.content.size())) ==
                 spec.content.size();
        archive_entry_free(entry);
    }
    // Closing comes first in the condition so that it runs even after a failed entry; it also
    // writes the archive's end, so its own failure counts.
    ok = archive_write_close(writer) == ARCHIVE_OK && ok;
    archive_write_free(writer);
    return ok;
}
