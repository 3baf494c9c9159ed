#pragma once

#include <QString>
#include <QtGlobal>
#include <array>
#include <memory>
#include <simdjson.h>
#include <span>
#include <string_view>

struct Catalog;

// The ids by which a catalog's records name one another (a photo's folder, a face's photo and person, a
// place record's photo) are the texts of the named records' own ids. While a catalog is decoded with
// these in scope, every record that names an id holds the one text of that id: at 100 000 photos,
// 150 000 faces and a place record per photo some 600 000 texts (about 24 MB) fewer, and as many
// allocations. The ids of the catalog's folders, photos and people are read from the parsed text before
// the decode starts, the photos' in parts at the same time, taking the earlier catalog's photo id where
// it is the same text.
class SharedIds
{
public:
    SharedIds(simdjson::dom::element catalog, const Catalog *earlier);
    ~SharedIds();
    SharedIds(const SharedIds &) = delete;
    SharedIds &operator=(const SharedIds &) = delete;

    // Makes `ids` the ones this thread's decodes look up while it lives. The parts of a long list,
    // read on other threads, take the reading thread's along (`ListInParts`), each in a scope of its
    // own that holds its own copies of the folders' ids: the photos of every part name the same few
    // folders, and one shared text would have all parts' threads count their references on one
    // cache line.
    class Scope
    {
    public:
        enum class Folders
        {
            Shared,
            CopiedForThisPart
        };
        explicit Scope(const SharedIds *ids, Folders folders = Folders::Shared);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        friend class SharedIds;
        const QString &folderCopy(qsizetype index);

        const SharedIds *m_ids;
        Scope *m_outer;
        // The entry after the last record's own id found: records are decoded in the order their ids
        // were gathered, so it is most often the next record's own id.
        qsizetype m_next = 0;
        Folders m_folders;
        std::unique_ptr<QString[]> m_folderCopies;
    };
    static const SharedIds *current();

    // The id whose UTF-8 text is `text` among the ids in scope on this thread, or none.
    static const QString *find(std::string_view text);

    // Texts find() is about to be asked for, gathered a few records ahead of the decode.
    class Batch
    {
    public:
        static constexpr std::size_t capacity = 64;
        void add(simdjson::dom::element json);
        std::span<const std::string_view> texts() const { return {m_texts.data(), m_count}; }

    private:
        std::array<std::string_view, capacity> m_texts;
        std::size_t m_count = 0;
    };
    // Brings into the cache what finding each of the batch's texts reads: its slot, its entry and the
    // id's text. Faces name photos in no order, so one lookup after another would wait on memory
    // for each of the three in turn; a batch's reads overlap.
    static void prefetch(const Batch &batch);

private:
    // An id as the parsed text spells it (pointing into that text, which outlives the decode) and
    // the text records share.
    struct Entry
    {
        std::string_view key;
        QString id;
    };
    void add(qsizetype index, simdjson::dom::element record, const QString *earlier);
    struct Found
    {
        qsizetype index = -1;
        // Read from the place it was gathered from: the record's own id.
        bool own = false;
    };
    Found find(std::string_view text, qsizetype &next) const;
    void prefetch(std::span<const std::string_view> texts) const;

    qsizetype m_count = 0;
    // The folders' ids are the first entries.
    qsizetype m_folderCount = 0;
    // Entries are constructed by the part that reads them, so their pages are first touched on
    // several cores, and destroyed with the table.
    Entry *m_entries = nullptr;
    // Open addressing, a power of two at least twice the entries: each slot is empty (0) or holds
    // the upper half of its key's hash above the entry's index + 1, so that most slots of other
    // keys are passed by without reading their text. Filled by the parts at the same time.
    quint64 *m_slots = nullptr;
    quint64 m_mask = 0;
};
