#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <memory>

// libarchive's readers, writers and entries, freed when they go out of scope.
namespace ArchiveHandles {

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
using EntryHandle = std::unique_ptr<archive_entry, EntryFree>;

} // namespace ArchiveHandles
