#pragma once

#include "model/Photo.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <simdjson.h>
#include <span>
#include <string_view>
#include <vector>

struct Catalog;

// The ids by which a catalog's records name one another (a photo's folder, a face's photo and person, a
// place record's photo) are the texts of the named records' own ids. While a catalog is decoded with
// these in scope, every record that names an id holds the one text of that id: at 100 000 photos,
// 150 000 faces and a place record per photo some 600 000 texts (about 24 MB) fewer, and as many
// allocations.
//
// The folders' and people's ids are read from the parsed text before the decode starts (the people are
// listed after the faces that name them). The photos' ids are the decoded photos' own: their table is
// made when a record first names an id that is not a folder's or a person's, once the photos are read,
// so a catalog decoded against an earlier one whose records all name what they named before never
// makes it.
class SharedIds
{
public:
    // `decoded` is the catalog being decoded from `catalog`; it outlives this.
    SharedIds(simdjson::dom::element catalog, const Catalog &decoded);
    ~SharedIds();
    SharedIds(const SharedIds &) = delete;
    SharedIds &operator=(const SharedIds &) = delete;

    // Makes `ids` the ones this thread's decodes look up while it lives. The parts of a long list,
    // read on other threads, take the reading thread's along (`ListInParts`), each in a scope of its
    // own that holds its own copies of the folders' and people's ids: the photos of every part name
    // the same few folders and the faces the same people, and one shared text would have all parts'
    // threads count their references on one cache line (a decode of 150 000 faces took a third
    // longer so).
    class Scope
    {
    public:
        enum class ListedTexts
        {
            Shared,
            CopiedForThisPart
        };
        explicit Scope(const SharedIds *ids, ListedTexts listed = ListedTexts::Shared);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        friend class SharedIds;
        const QString &listedCopy(qsizetype index);

        const SharedIds *m_ids;
        Scope *m_outer;
        ListedTexts m_listed;
        std::unique_ptr<QString[]> m_listedCopies;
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
    // Whether prefetch() has anything to bring in: not before the photos' table is made.
    static bool prefetching();
    // Brings into the cache what finding each of the batch's photo ids reads: its slot, its photo and
    // the id's text. Faces name photos in no order, so one lookup after another would wait on memory
    // for each of the three in turn; a batch's reads overlap.
    static void prefetch(const Batch &batch);

private:
    // Open addressing over 64-bit hashes, a power of two at least twice the entries: each slot is
    // empty (0) or holds the upper half of its key's hash above the entry's index + 1, so that most
    // slots of other keys are passed by without reading their text. Entries may be inserted from
    // several threads at once.
    class Slots
    {
    public:
        explicit Slots(qsizetype count);
        // Puts the entry in the first free slot of its hash, unless an entry with an equal key is
        // there already: of two equal ids, one entry is found.
        template <typename Equal> void insert(quint64 hash, qsizetype index, Equal equal);
        // The index of the entry of this hash for which equal(index) holds, or -1.
        template <typename Equal> qsizetype find(quint64 hash, Equal equal) const;
        const quint64 *slotOf(quint64 hash) const { return &m_slots[hash & m_mask]; }

    private:
        struct Free
        {
            void operator()(quint64 *slots) const;
        };
        std::unique_ptr<quint64[], Free> m_slots;
        quint64 m_mask;
    };

    // A folder's or person's id as the parsed text spells it (pointing into that text, which outlives
    // the decode) and the text records share.
    struct Listed
    {
        std::string_view key;
        QString id;
    };
    struct Found
    {
        const QString *id = nullptr;
        // The folder or person the id names, or -1 (the photo it names, or a record's own id).
        qsizetype listed = -1;
    };
    // The decoded photos' ids; a photo list held so that the texts stay while the table does. The
    // threads that need the table while it is being made make it together, a run of photos at a time.
    struct PhotoIds
    {
        explicit PhotoIds(const QList<Photo> &list);
        void fill();
        bool filled() const { return m_filledRuns.load(std::memory_order_acquire) == m_runCount; }

        QList<Photo> photos;
        Slots slots;

    private:
        static constexpr qsizetype runLength = 4096;
        qsizetype m_runCount;
        std::atomic<qsizetype> m_nextRun = 0;
        std::atomic<qsizetype> m_filledRuns = 0;
    };

    Found find(std::string_view text, quint64 hash) const;
    const PhotoIds *photoIds() const;
    // The table of the catalog's photo list as it is now, if there is one.
    PhotoIds *photoIdsOfNow() const;

    std::vector<Listed> m_listed;
    Slots m_listedSlots;

    const Catalog &m_decoded;
    mutable std::mutex m_making;
    mutable std::atomic<PhotoIds *> m_photoIds = nullptr;
    // A photo list decoded again (its key repeated) gets a table of its own; the one before may still
    // be being read.
    mutable std::vector<std::unique_ptr<PhotoIds>> m_madePhotoIds;
};
