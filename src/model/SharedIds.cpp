#include "model/SharedIds.h"

#include "model/Catalog.h"
#include "model/ParallelTasks.h"

#include <QAnyStringView>
#include <QUtf8StringView>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <functional>
#include <new>
#include <optional>

namespace {

thread_local SharedIds::Scope *currentScope = nullptr;

std::string_view idOf(simdjson::dom::element record)
{
    std::string_view id;
    if (record["id"].get_string().get(id) != simdjson::SUCCESS)
        return {};
    return id;
}

std::optional<simdjson::dom::array> listOf(simdjson::dom::element catalog, const char *key)
{
    simdjson::dom::array records;
    if (catalog[key].get_array().get(records) != simdjson::SUCCESS)
        return std::nullopt;
    return records;
}

qsizetype sizeOf(const std::optional<simdjson::dom::array> &records)
{
    return records ? qsizetype(records->size()) : 0;
}

constexpr quint64 indexBits = 0xffffffffu;

} // namespace

SharedIds::SharedIds(simdjson::dom::element catalog, const Catalog *earlier)
{
    const std::optional<simdjson::dom::array> roots = listOf(catalog, "roots");
    const std::optional<simdjson::dom::array> photos = listOf(catalog, "photos");
    const std::optional<simdjson::dom::array> people = listOf(catalog, "people");
    const qsizetype rootCount = sizeOf(roots);
    const qsizetype photoCount = sizeOf(photos);
    const qsizetype peopleCount = sizeOf(people);
    const qsizetype count = rootCount + photoCount + peopleCount;
    if (count == 0)
        return;
    m_count = count;
    m_folderCount = rootCount;
    m_entries = static_cast<Entry *>(::operator new(std::size_t(count) * sizeof(Entry)));
    const std::size_t capacity = std::bit_ceil(std::size_t(count) * 2);
    m_slots = static_cast<quint64 *>(std::calloc(capacity, sizeof(quint64)));
    Q_CHECK_PTR(m_slots);
    m_mask = capacity - 1;

    qsizetype index = 0;
    if (roots) {
        for (const simdjson::dom::element root : *roots)
            add(index++, root, nullptr);
    }
    // The photos in parts, each part beginning where one walk over the array found it.
    const int parts = ParallelTasks::partsFor(photoCount);
    std::array<simdjson::dom::array::iterator, ParallelTasks::maxParts> starts{};
    simdjson::dom::array::iterator item;
    if (photos)
        item = photos->begin();
    qsizetype walked = 0;
    for (int part = 0; photoCount > 0 && part < parts; ++part) {
        for (const qsizetype first = ParallelTasks::piece(photoCount, parts, part).first; walked < first;
             ++walked)
            ++item;
        starts[part] = item;
    }
    const qsizetype photosFrom = index;
    const QList<Photo> *earlierPhotos = earlier ? &earlier->photos : nullptr;
    const auto readPart = [&](int part) {
        const auto [first, end] = ParallelTasks::piece(photoCount, parts, part);
        auto record = starts[part];
        for (qsizetype i = first; i < end; ++i, ++record)
            add(photosFrom + i, *record,
                earlierPhotos && i < earlierPhotos->size() ? &(*earlierPhotos)[i].id : nullptr);
    };
    if (parts > 1)
        ParallelTasks::forEachPart(parts, readPart);
    else if (photoCount > 0)
        readPart(0);
    index += photoCount;
    if (people) {
        for (const simdjson::dom::element person : *people)
            add(index++, person, nullptr);
    }
}

SharedIds::~SharedIds()
{
    if (!m_entries)
        return;
    const int parts = ParallelTasks::partsFor(m_count);
    const auto destroyPart = [this, parts](int part) {
        const auto [first, end] = ParallelTasks::piece(m_count, parts, part);
        std::destroy(m_entries + first, m_entries + end);
    };
    if (parts > 1)
        ParallelTasks::forEachPart(parts, destroyPart);
    else
        destroyPart(0);
    ::operator delete(m_entries);
    std::free(m_slots);
}

void SharedIds::add(qsizetype index, simdjson::dom::element record, const QString *earlier)
{
    const std::string_view key = idOf(record);
    Entry *entry = new (m_entries + index) Entry{key, {}};
    if (key.empty())
        return;
    if (earlier &&
        QAnyStringView::equal(QStringView(*earlier), QUtf8StringView(key.data(), qsizetype(key.size()))))
        entry->id = *earlier;
    else
        entry->id = QString::fromUtf8(key.data(), qsizetype(key.size()));

    const quint64 hash = std::hash<std::string_view>{}(key);
    const quint64 filled = (hash & ~indexBits) | quint64(index + 1);
    for (quint64 slot = hash & m_mask;; slot = (slot + 1) & m_mask) {
        quint64 held = 0;
        if (std::atomic_ref<quint64>(m_slots[slot])
                .compare_exchange_strong(held, filled, std::memory_order_acq_rel, std::memory_order_acquire))
            return;
        // The same id twice: its first entry is the one found.
        if ((held & ~indexBits) == (hash & ~indexBits) && m_entries[(held & indexBits) - 1].key == key)
            return;
    }
}

const QString *SharedIds::find(std::string_view text)
{
    Scope *scope = currentScope;
    if (!scope || !scope->m_ids)
        return nullptr;
    const SharedIds &ids = *scope->m_ids;
    const Found found = ids.find(text, scope->m_next);
    if (found.index < 0)
        return nullptr;
    if (found.index < ids.m_folderCount && !found.own &&
        scope->m_folders == Scope::Folders::CopiedForThisPart)
        return &scope->folderCopy(found.index);
    return &ids.m_entries[found.index].id;
}

SharedIds::Found SharedIds::find(std::string_view text, qsizetype &next) const
{
    if (!m_slots || text.empty())
        return {};
    // A record's own id is read from the very place in the parsed text it was gathered from: the
    // same characters, so no need to read them, nor the table.
    if (next < m_count) {
        const Entry &entry = m_entries[next];
        if (entry.key.data() == text.data() && entry.key.size() == text.size())
            return {next++, true};
    }
    const quint64 hash = std::hash<std::string_view>{}(text);
    for (quint64 slot = hash & m_mask;; slot = (slot + 1) & m_mask) {
        const quint64 held = m_slots[slot];
        if (held == 0)
            return {};
        if ((held & ~indexBits) == (hash & ~indexBits)) {
            const qsizetype index = qsizetype(held & indexBits) - 1;
            const Entry &entry = m_entries[index];
            if (entry.key.data() == text.data() && entry.key.size() == text.size()) {
                next = index + 1;
                return {index, true};
            }
            // Compared with the id's own text, not the parsed one: the caller's copy of the id reads
            // the same memory next, where the parsed text would be one more place to fetch.
            if (QAnyStringView::equal(QStringView(entry.id),
                                      QUtf8StringView(text.data(), qsizetype(text.size()))))
                return {index, false};
        }
    }
}

void SharedIds::Batch::add(simdjson::dom::element json)
{
    std::string_view text;
    if (m_count < capacity && json.get_string().get(text) == simdjson::SUCCESS && !text.empty())
        m_texts[m_count++] = text;
}

void SharedIds::prefetch(const Batch &batch)
{
    if (const SharedIds *ids = current(); ids && ids->m_slots)
        ids->prefetch(batch.texts());
}

// Each step reads what the step before fetched, for all texts at once. Only hints: a text whose first
// candidate is another id's fetches that one for nothing, and find() decides.
void SharedIds::prefetch(std::span<const std::string_view> texts) const
{
    std::array<quint64, Batch::capacity> hashes;
    std::array<Entry *, Batch::capacity> entries{};
    const std::size_t count = std::min(texts.size(), hashes.size());
    for (std::size_t k = 0; k < count; ++k) {
        hashes[k] = std::hash<std::string_view>{}(texts[k]);
        __builtin_prefetch(&m_slots[hashes[k] & m_mask]);
    }
    for (std::size_t k = 0; k < count; ++k) {
        for (quint64 slot = hashes[k] & m_mask;; slot = (slot + 1) & m_mask) {
            const quint64 held = m_slots[slot];
            if (held == 0)
                break;
            if ((held & ~indexBits) == (hashes[k] & ~indexBits)) {
                entries[k] = &m_entries[(held & indexBits) - 1];
                __builtin_prefetch(entries[k]);
                break;
            }
        }
    }
    // The text is compared, and the count of references in its header raised by the copy.
    for (std::size_t k = 0; k < count; ++k) {
        if (entries[k]) {
            __builtin_prefetch(entries[k]->id.constData());
            __builtin_prefetch(entries[k]->id.data_ptr().d_ptr(), 1);
        }
    }
}

SharedIds::Scope::Scope(const SharedIds *ids, Folders folders)
    : m_ids(ids), m_outer(currentScope), m_folders(folders)
{
    currentScope = this;
}

SharedIds::Scope::~Scope()
{
    currentScope = m_outer;
}

const QString &SharedIds::Scope::folderCopy(qsizetype index)
{
    if (!m_folderCopies)
        m_folderCopies = std::make_unique<QString[]>(std::size_t(m_ids->m_folderCount));
    QString &copy = m_folderCopies[index];
    if (copy.isNull()) {
        const QString &shared = m_ids->m_entries[index].id;
        copy = QString(shared.constData(), shared.size());
    }
    return copy;
}

const SharedIds *SharedIds::current()
{
    return currentScope ? currentScope->m_ids : nullptr;
}
