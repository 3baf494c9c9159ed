#include "model/SharedIds.h"

#include "model/Catalog.h"
#include "model/Utf8Equality.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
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

// A hash of a text's code points, the same whether the text is spelled in UTF-8 (as the parsed
// catalog has it) or in UTF-16 (as a decoded record holds it). Four lanes, so that a long id does not
// wait on one multiplication after another.
class CodePointHash
{
public:
    void add(char32_t codePoint)
    {
        quint64 &lane = m_lanes[m_count++ & 3];
        lane = (lane ^ codePoint) * 0x100000001b3u;
    }
    quint64 value() const
    {
        // The table takes its slot from the low bits and its tag from the high ones: both must vary.
        quint64 h = m_count;
        for (const quint64 lane : m_lanes)
            h = (h ^ lane ^ (lane >> 29)) * 0x9e3779b97f4a7c15u;
        return h ^ (h >> 32);
    }

private:
    std::array<quint64, 4> m_lanes{0xcbf29ce484222325u, 0x84222325cbf29ce4u, 0x9ce484222325cbf2u,
                                   0x2325cbf29ce48422u};
    quint64 m_count = 0;
};

// The parser has checked the text is well-formed UTF-8; a sequence cut short still ends the walk.
quint64 hashOf(std::string_view utf8)
{
    CodePointHash hash;
    const auto *byte = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *end = byte + utf8.size();
    while (byte < end) {
        const unsigned char lead = *byte;
        if (lead < 0x80) {
            hash.add(lead);
            ++byte;
            continue;
        }
        const int length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
        if (end - byte < length)
            break;
        char32_t codePoint = lead & (0x7f >> length);
        for (int k = 1; k < length; ++k)
            codePoint = (codePoint << 6) | (byte[k] & 0x3f);
        hash.add(codePoint);
        byte += length;
    }
    return hash.value();
}

quint64 hashOf(QStringView utf16)
{
    CodePointHash hash;
    const char16_t *unit = utf16.utf16();
    const char16_t *end = unit + utf16.size();
    while (unit < end) {
        if (QChar::isHighSurrogate(*unit) && end - unit > 1 && QChar::isLowSurrogate(unit[1])) {
            hash.add(QChar::surrogateToUcs4(unit[0], unit[1]));
            unit += 2;
        } else {
            hash.add(*unit++);
        }
    }
    return hash.value();
}

} // namespace

SharedIds::Slots::Slots(qsizetype count)
    : m_slots(static_cast<quint64 *>(
          std::calloc(count > 0 ? std::bit_ceil(std::size_t(count) * 2) : 1, sizeof(quint64)))),
      m_mask(count > 0 ? std::bit_ceil(std::size_t(count) * 2) - 1 : 0)
{
    Q_CHECK_PTR(m_slots.get());
}

void SharedIds::Slots::Free::operator()(quint64 *slots) const
{
    std::free(slots);
}

template <typename Equal> void SharedIds::Slots::insert(quint64 hash, qsizetype index, Equal equal)
{
    const quint64 filled = (hash & ~indexBits) | quint64(index + 1);
    for (quint64 slot = hash & m_mask;; slot = (slot + 1) & m_mask) {
        quint64 held = 0;
        if (std::atomic_ref<quint64>(m_slots[slot])
                .compare_exchange_strong(held, filled, std::memory_order_acq_rel, std::memory_order_acquire))
            return;
        if ((held & ~indexBits) == (hash & ~indexBits) && equal(qsizetype(held & indexBits) - 1))
            return;
    }
}

template <typename Equal> qsizetype SharedIds::Slots::find(quint64 hash, Equal equal) const
{
    for (quint64 slot = hash & m_mask;; slot = (slot + 1) & m_mask) {
        const quint64 held = m_slots[slot];
        if (held == 0)
            return -1;
        if ((held & ~indexBits) == (hash & ~indexBits) && equal(qsizetype(held & indexBits) - 1))
            return qsizetype(held & indexBits) - 1;
    }
}

SharedIds::SharedIds(simdjson::dom::element catalog, const Catalog &decoded)
    : m_listedSlots(sizeOf(listOf(catalog, "roots")) + sizeOf(listOf(catalog, "people"))), m_decoded(decoded)
{
    const std::optional<simdjson::dom::array> roots = listOf(catalog, "roots");
    const std::optional<simdjson::dom::array> people = listOf(catalog, "people");
    m_listed.reserve(std::size_t(sizeOf(roots) + sizeOf(people)));
    for (const std::optional<simdjson::dom::array> &records : {roots, people}) {
        if (!records)
            continue;
        for (const simdjson::dom::element record : *records) {
            const std::string_view key = idOf(record);
            const qsizetype index = qsizetype(m_listed.size());
            m_listed.push_back({key, QString::fromUtf8(key.data(), qsizetype(key.size()))});
            if (!key.empty())
                m_listedSlots.insert(hashOf(key), index, [&](qsizetype other) {
                    return m_listed[std::size_t(other)].key == key;
                });
        }
    }
}

SharedIds::~SharedIds() = default;

SharedIds::PhotoIds::PhotoIds(const QList<Photo> &list)
    : photos(list), slots(list.size()), m_runCount((list.size() + runLength - 1) / runLength)
{
}

void SharedIds::PhotoIds::fill()
{
    const Photo *photo = photos.constData();
    for (qsizetype run; (run = m_nextRun.fetch_add(1, std::memory_order_relaxed)) < m_runCount;) {
        const qsizetype end = std::min(photos.size(), (run + 1) * runLength);
        for (qsizetype i = run * runLength; i < end; ++i) {
            const QString &id = photo[i].id;
            if (!id.isEmpty())
                slots.insert(hashOf(id), i, [&](qsizetype other) { return photo[other].id == id; });
        }
        if (m_filledRuns.fetch_add(1, std::memory_order_acq_rel) + 1 == m_runCount)
            m_filledRuns.notify_all();
    }
    for (qsizetype filledRuns; (filledRuns = m_filledRuns.load(std::memory_order_acquire)) < m_runCount;)
        m_filledRuns.wait(filledRuns, std::memory_order_acquire);
}

// Made once a record names an id that is not a folder's or a person's. Until the photos are decoded
// the catalog's list is empty, or that of an earlier occurrence of a repeated key, and a table of it
// holds what a record can name so far; a list decoded since gets a table anew.
const SharedIds::PhotoIds *SharedIds::photoIds() const
{
    PhotoIds *ids = photoIdsOfNow();
    if (!ids) {
        const std::lock_guard lock(m_making);
        ids = photoIdsOfNow();
        if (!ids) {
            m_madePhotoIds.push_back(std::make_unique<PhotoIds>(m_decoded.photos));
            ids = m_madePhotoIds.back().get();
            m_photoIds.store(ids, std::memory_order_release);
        }
    }
    if (!ids->filled())
        ids->fill();
    return ids;
}

// The decode writes the catalog's photo list only while no part of a list is being read on another
// thread, so comparing with it here reads nothing that is being written.
SharedIds::PhotoIds *SharedIds::photoIdsOfNow() const
{
    PhotoIds *ids = m_photoIds.load(std::memory_order_acquire);
    return ids && ids->photos.constData() == m_decoded.photos.constData() ? ids : nullptr;
}

const QString *SharedIds::find(std::string_view text)
{
    Scope *scope = currentScope;
    if (!scope || !scope->m_ids || text.empty())
        return nullptr;
    const Found found = scope->m_ids->find(text, hashOf(text));
    if (found.listed >= 0 && scope->m_listed == Scope::ListedTexts::CopiedForThisPart)
        return &scope->listedCopy(found.listed);
    return found.id;
}

SharedIds::Found SharedIds::find(std::string_view text, quint64 hash) const
{
    const qsizetype listed = m_listedSlots.find(hash, [&](qsizetype index) {
        // A record's own id is read from the very place in the parsed text it was gathered from.
        const std::string_view key = m_listed[std::size_t(index)].key;
        return key.data() == text.data() || key == text;
    });
    if (listed >= 0) {
        const Listed &entry = m_listed[std::size_t(listed)];
        // A folder's or person's own record holds the shared text.
        const bool named = entry.key.data() != text.data();
        return {&entry.id, named ? listed : -1};
    }
    const PhotoIds *ids = photoIds();
    const Photo *photo = ids->photos.constData();
    const qsizetype index = ids->slots.find(hash, [&](qsizetype i) { return equalsUtf8(photo[i].id, text); });
    return {index >= 0 ? &photo[index].id : nullptr, -1};
}

void SharedIds::Batch::add(simdjson::dom::element json)
{
    std::string_view text;
    if (m_count < capacity && json.get_string().get(text) == simdjson::SUCCESS && !text.empty())
        m_texts[m_count++] = text;
}

bool SharedIds::prefetching()
{
    const SharedIds *ids = current();
    const PhotoIds *photoIds = ids ? ids->photoIdsOfNow() : nullptr;
    return photoIds && photoIds->filled();
}

// Each step reads what the step before fetched, for all texts at once. Only hints: a text whose first
// candidate is another id's fetches that one for nothing, and find() decides.
void SharedIds::prefetch(const Batch &batch)
{
    if (!prefetching())
        return;
    const PhotoIds &ids = *current()->photoIdsOfNow();
    const std::span<const std::string_view> texts = batch.texts();
    std::array<quint64, Batch::capacity> hashes;
    std::array<const Photo *, Batch::capacity> photos{};
    const std::size_t count = std::min(texts.size(), hashes.size());
    for (std::size_t k = 0; k < count; ++k) {
        hashes[k] = hashOf(texts[k]);
        __builtin_prefetch(ids.slots.slotOf(hashes[k]));
    }
    const Photo *photo = ids.photos.constData();
    for (std::size_t k = 0; k < count; ++k) {
        const qsizetype index = ids.slots.find(hashes[k], [](qsizetype) { return true; });
        if (index >= 0) {
            photos[k] = &photo[index];
            __builtin_prefetch(photos[k]);
        }
    }
    // The text is compared, and the count of references in its header raised by the copy.
    for (std::size_t k = 0; k < count; ++k) {
        if (photos[k]) {
            __builtin_prefetch(photos[k]->id.constData());
            __builtin_prefetch(photos[k]->id.data_ptr().d, 1);
        }
    }
}

SharedIds::Scope::Scope(const SharedIds *ids, ListedTexts listed)
    : m_ids(ids), m_outer(currentScope), m_listed(listed)
{
    currentScope = this;
}

SharedIds::Scope::~Scope()
{
    currentScope = m_outer;
}

const QString &SharedIds::Scope::listedCopy(qsizetype index)
{
    if (!m_listedCopies)
        m_listedCopies = std::make_unique<QString[]>(m_ids->m_listed.size());
    QString &copy = m_listedCopies[index];
    if (copy.isNull()) {
        const QString &shared = m_ids->m_listed[std::size_t(index)].id;
        copy = QString(shared.constData(), shared.size());
    }
    return copy;
}

const SharedIds *SharedIds::current()
{
    return currentScope ? currentScope->m_ids : nullptr;
}
