#pragma once

// The generic machinery behind every record's JSON coding. A record is described once by a tuple of
// (key, member pointer) pairs in table order; decoding and encoding are both driven by that table,
// so the two directions cannot drift apart. Include this only from the *Json.cpp files.

#include "model/JsonWriter.h"
#include "model/ParallelTasks.h"

#include <QAnyStringView>
#include <QList>
#include <QString>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <simdjson.h>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

template <typename Record, typename T> struct RecordField
{
    using Type = T;
    std::string_view key;
    T Record::*member;
};

template <typename Record, typename T>
constexpr RecordField<Record, T> field(std::string_view key, T Record::*member)
{
    return {key, member};
}

template <typename T> inline constexpr bool isOptionalField = false;
template <typename T> inline constexpr bool isOptionalField<std::optional<T>> = true;

// ---- reading one JSON value strictly into one field ----

inline bool readJsonValue(simdjson::dom::element json, QString &out)
{
    std::string_view text;
    if (json.get_string().get(text) != simdjson::SUCCESS)
        return false;
    out = QString::fromUtf8(text.data(), qsizetype(text.size()));
    return true;
}

// Integers must be integral and fit a signed 64-bit value. A number written with a zero fraction
// (3.0, 1e3) is accepted: it is the same integer, and some JSON writers spell whole numbers so.
inline bool readJsonValue(simdjson::dom::element json, qint64 &out)
{
    switch (json.type()) {
    case simdjson::dom::element_type::INT64:
        out = qint64(json.get_int64().value_unsafe());
        return true;
    case simdjson::dom::element_type::DOUBLE: {
        const double number = json.get_double().value_unsafe();
        // 2^63 itself is out of range; every double below it with no fraction converts exactly.
        constexpr double limit = 9223372036854775808.0;
        if (!(number >= -limit && number < limit) || std::trunc(number) != number)
            return false;
        out = qint64(number);
        return true;
    }
    default:
        // UINT64 holds only values above the signed range.
        return false;
    }
}

inline bool readJsonValue(simdjson::dom::element json, double &out)
{
    switch (json.type()) {
    case simdjson::dom::element_type::INT64:
        out = double(json.get_int64().value_unsafe());
        return true;
    case simdjson::dom::element_type::UINT64:
        out = double(json.get_uint64().value_unsafe());
        return true;
    case simdjson::dom::element_type::DOUBLE:
        out = json.get_double().value_unsafe();
        return true;
    default:
        return false;
    }
}

inline bool readJsonValue(simdjson::dom::element json, bool &out)
{
    return json.get_bool().get(out) == simdjson::SUCCESS;
}

// A nested record: the record's own decodeJson overload, found by argument-dependent lookup.
template <typename T>
requires requires(simdjson::dom::element json, T &record)
{
    decodeJson(json, record);
}
bool readJsonValue(simdjson::dom::element json, T &out)
{
    // A repeated key must not inherit optional fields from its first occurrence.
    out = T{};
    return decodeJson(json, out);
}

template <typename T> bool readJsonElement(simdjson::dom::element json, T &fresh)
{
    if constexpr (requires { decodeJson(json, fresh); })
        return decodeJson(json, fresh);
    else
        return readJsonValue(json, fresh);
}

// ---- long lists, read in parts at the same time ----
//
// A long array is cut into ParallelTasks' parts, and each part is read on a thread of its own straight
// into its slots of the finished list. Each slot is constructed by the thread that fills it, so the
// fresh pages of a large list are first touched on several cores as well. The list is handed over only
// when every part has succeeded; until then the slots constructed so far are the builder's to destroy.
template <typename T> class ListInParts
{
public:
    using Item = simdjson::dom::array::iterator;

    // A part's elements are [first, end), the first of them at `item`. The slots it has constructed are
    // [from, to): a run that starts at the first slot it filled and grows by one slot at a time. Each
    // part has a cache line of its own, since its thread writes `to` after every element.
    struct alignas(64) Part
    {
        Item item;
        qsizetype first;
        qsizetype end;
        qsizetype from;
        qsizetype to;

        bool filling() const { return from != to; }
    };

    ListInParts(simdjson::dom::array array, qsizetype count)
        : m_count(count), m_partCount(ParallelTasks::partsFor(count)),
          m_storage(QTypedArrayData<T>::allocate(count))
    {
        Q_CHECK_PTR(m_storage.data());
        // One walk over the array finds where each part begins: the walk steps over elements whole.
        Item item = array.begin();
        qsizetype i = 0;
        for (int part = 0; part < m_partCount; ++part) {
            const auto [first, end] = ParallelTasks::piece(count, m_partCount, part);
            for (; i < first; ++i)
                ++item;
            m_parts[part] = {item, first, end, end, end};
        }
    }
    ~ListInParts()
    {
        for (const Part &part : parts()) {
            if (part.from != part.to)
                std::destroy(slot(part.from), slot(part.to));
        }
    }
    ListInParts(const ListInParts &) = delete;
    ListInParts &operator=(const ListInParts &) = delete;

    // read(part) for every part at the same time; false when one of them returned false. Once a part has
    // failed, the others see stopped() and may stop early.
    template <typename Read> bool readEachPart(Read read)
    {
        ParallelTasks::forEachPart(m_partCount, [&](int part) {
            if (!read(m_parts[part]))
                m_failed.store(true, std::memory_order_relaxed);
        });
        return !m_failed.load(std::memory_order_relaxed);
    }
    bool stopped() const { return m_failed.load(std::memory_order_relaxed); }

    // Constructs slot i: the part's first slot to be constructed, or the one after its last.
    template <typename... Args> T &emplace(Part &part, qsizetype i, Args &&...args)
    {
        if (!part.filling())
            part.from = part.to = i;
        Q_ASSERT(i == part.to && i < part.end);
        T *made = new (slot(i)) T(std::forward<Args>(args)...);
        ++part.to;
        return *made;
    }

    bool anyConstructed() const
    {
        return std::any_of(parts().begin(), parts().end(), [](const Part &part) { return part.filling(); });
    }

    // Constructs each part's slots before its first constructed one (all of them, where it constructed
    // none) from value(i), the parts at the same time. Every part must have read to its end.
    template <typename Value> void fillEachPartsStart(Value value)
    {
        ParallelTasks::forEachPart(m_partCount, [&](int index) {
            Part &part = m_parts[index];
            Q_ASSERT(part.to == part.end);
            for (qsizetype i = part.first; i < part.from; ++i)
                new (slot(i)) T(value(i));
            part.from = part.first;
        });
    }

    // The list, once every slot is constructed.
    QList<T> take()
    {
        for (Part &part : parts()) {
            Q_ASSERT(part.from == part.first && part.to == part.end);
            part.from = part.to = part.end;
        }
        m_storage.size = m_count;
        return QList<T>(std::move(m_storage));
    }

private:
    T *slot(qsizetype i) { return m_storage.data() + i; }
    std::span<Part> parts() { return std::span(m_parts.data(), m_partCount); }
    std::span<const Part> parts() const { return std::span(m_parts.data(), m_partCount); }

    qsizetype m_count;
    int m_partCount;
    QArrayDataPointer<T> m_storage;
    std::array<Part, ParallelTasks::maxParts> m_parts{};
    std::atomic<bool> m_failed = false;
};

template <typename T> bool readLongJsonList(simdjson::dom::array array, qsizetype count, QList<T> &out)
{
    ListInParts<T> list(array, count);
    const bool read = list.readEachPart([&](typename ListInParts<T>::Part &part) {
        auto item = part.item;
        for (qsizetype i = part.first; i < part.end && !list.stopped(); ++i, ++item) {
            if (!readJsonElement(*item, list.emplace(part, i)))
                return false;
        }
        return true;
    });
    if (!read)
        return false;
    out = list.take();
    return true;
}

template <typename T> bool readJsonValue(simdjson::dom::element json, QList<T> &out)
{
    simdjson::dom::array array;
    if (json.get_array().get(array) != simdjson::SUCCESS)
        return false;
    if (const qsizetype count = qsizetype(array.size()); ParallelTasks::partsFor(count) > 1)
        return readLongJsonList(array, count, out);
    QList<T> list;
    list.reserve(qsizetype(array.size()));
    for (const simdjson::dom::element item : array) {
        if (!readJsonElement(item, list.emplace_back()))
            return false;
    }
    out = std::move(list);
    return true;
}

// Missing and null optional fields are both absent.
template <typename T> bool readJsonValue(simdjson::dom::element json, std::optional<T> &out)
{
    if (json.is_null()) {
        out.reset();
        return true;
    }
    out.emplace();
    return readJsonElement(json, *out);
}

// ---- decoding a record from its field table ----

template <typename Fields, std::size_t... I>
constexpr std::uint64_t requiredFieldMask(std::index_sequence<I...>)
{
    return ((isOptionalField<typename std::tuple_element_t<I, Fields>::Type> ? 0 : (std::uint64_t(1) << I)) |
            ... | std::uint64_t(0));
}

// Walks the object's members once and hands the value of each key of the table to read(value, field).
// Unknown keys are skipped; a repeated key is read again, so its last occurrence wins. False when the
// value is not an object, a read fails or a required key is missing.
template <typename Fields, typename Read>
bool decodeFields(simdjson::dom::element json, const Fields &fields, Read read)
{
    constexpr std::size_t count = std::tuple_size_v<Fields>;
    static_assert(count <= 64);
    constexpr std::uint64_t required = requiredFieldMask<Fields>(std::make_index_sequence<count>{});

    simdjson::dom::object object;
    if (json.get_object().get(object) != simdjson::SUCCESS)
        return false;
    std::uint64_t seen = 0;
    for (const simdjson::dom::key_value_pair member : object) {
        bool ok = true;
        [&]<std::size_t... I>(std::index_sequence<I...>)
        {
            (void)((member.key == std::get<I>(fields).key &&
                    (ok = read(member.value, std::get<I>(fields)), seen |= std::uint64_t(1) << I, true)) ||
                   ...);
        }
        (std::make_index_sequence<count>{});
        if (!ok)
            return false;
    }
    return (seen & required) == required;
}

// Decodes into a default-constructed record. Any failure fails the whole record and leaves it partly
// filled.
template <typename Record, typename Fields>
bool decodeRecord(simdjson::dom::element json, Record &out, const Fields &fields)
{
    return decodeFields(json, fields, [&](simdjson::dom::element value, const auto &field) {
        return readJsonValue(value, out.*(field.member));
    });
}

// ---- decoding against the records of an earlier answer ----
//
// A catalog arrives whole after every change, and nearly all of it equals the catalog before. Decoded
// against the earlier records, a text equal to the earlier one to the last code unit shares its data, a
// record equal in every field is the earlier record, and a list whose every element is the earlier one
// is the earlier list: what did not change allocates nothing. The value is the one a plain decode gives.

// Equal and sharing data: what the earlier decode left where nothing changed.
inline bool identicalValue(const QString &a, const QString &b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a.isEmpty());
}
inline bool identicalValue(qint64 a, qint64 b)
{
    return a == b;
}
inline bool identicalValue(bool a, bool b)
{
    return a == b;
}
// Bit for bit, so that 0 and -0 stay apart.
inline bool identicalValue(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
template <typename T> bool identicalValue(const std::optional<T> &a, const std::optional<T> &b)
{
    return a.has_value() == b.has_value() && (!a || identicalValue(*a, *b));
}
template <typename T> bool identicalValue(const QList<T> &a, const QList<T> &b)
{
    if (a.isSharedWith(b))
        return true;
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!identicalValue(a[i], b[i]))
            return false;
    }
    return true;
}
// A record: through its own field table (identicalRecord, found by argument-dependent lookup). A record
// without one is never taken over.
template <typename T> bool identicalValue(const T &a, const T &b)
{
    if constexpr (requires { identicalRecord(a, b); })
        return identicalRecord(a, b);
    else
        return false;
}

template <typename Record, typename Fields>
bool identicalFields(const Record &a, const Record &b, const Fields &fields)
{
    return std::apply([&](const auto &...f) { return (identicalValue(a.*(f.member), b.*(f.member)) && ...); },
                      fields);
}

inline bool readJsonValue(simdjson::dom::element json, QString &out, const QString *earlier)
{
    std::string_view text;
    if (json.get_string().get(text) != simdjson::SUCCESS)
        return false;
    // Qt compares through the same UTF-8 decoding fromUtf8 uses, so equal means the same text.
    if (earlier &&
        QAnyStringView::equal(QStringView(*earlier), QUtf8StringView(text.data(), qsizetype(text.size()))))
        out = *earlier;
    else
        out = QString::fromUtf8(text.data(), qsizetype(text.size()));
    return true;
}

// Numbers and flags cost nothing to read anew, and a record without an earlier-aware decodeJson is
// read the plain way.
template <typename T> bool readJsonValue(simdjson::dom::element json, T &out, const T *)
{
    return readJsonValue(json, out);
}

template <typename T> bool readJsonElement(simdjson::dom::element json, T &fresh, const T *earlier)
{
    if constexpr (requires { decodeJson(json, fresh, earlier); })
        return decodeJson(json, fresh, earlier);
    else
        return readJsonValue(json, fresh, earlier);
}

template <typename T> const T *elementAt(const QList<T> &list, qsizetype i)
{
    return i < list.size() ? &list[i] : nullptr;
}

// The parts of a long list look for their first element that is not the earlier one at the same time,
// each filling its slots from there on; when one is found, each part's slots before it take the earlier
// elements, which is what a list made from the first changed element holds there.
template <typename T>
bool readLongJsonList(simdjson::dom::array array, qsizetype count, QList<T> &out, const QList<T> &earlier)
{
    ListInParts<T> list(array, count);
    const bool read = list.readEachPart([&](typename ListInParts<T>::Part &part) {
        auto item = part.item;
        for (qsizetype i = part.first; i < part.end && !list.stopped(); ++i, ++item) {
            const T *before = elementAt(earlier, i);
            if (part.filling()) {
                if (!readJsonElement(*item, list.emplace(part, i), before))
                    return false;
                continue;
            }
            T fresh{};
            if (!readJsonElement(*item, fresh, before))
                return false;
            if (!(before && identicalValue(fresh, *before)))
                list.emplace(part, i, std::move(fresh));
        }
        return true;
    });
    if (!read)
        return false;
    if (!list.anyConstructed()) {
        out = count == earlier.size() ? earlier : earlier.first(count);
        return true;
    }
    list.fillEachPartsStart([&](qsizetype i) -> const T & { return earlier[i]; });
    out = list.take();
    return true;
}

// Element i is decoded against the earlier element i. The new list is made only from the first element
// that is not the earlier one on; up to there the earlier elements are taken over.
template <typename T> bool readJsonValue(simdjson::dom::element json, QList<T> &out, const QList<T> *earlier)
{
    if (!earlier)
        return readJsonValue(json, out);
    simdjson::dom::array array;
    if (json.get_array().get(array) != simdjson::SUCCESS)
        return false;
    const qsizetype count = qsizetype(array.size());
    if (ParallelTasks::partsFor(count) > 1)
        return readLongJsonList(array, count, out, *earlier);
    QList<T> list;
    bool made = false;
    qsizetype i = 0;
    for (const simdjson::dom::element item : array) {
        const T *before = elementAt(*earlier, i);
        T fresh{};
        if (!readJsonElement(item, fresh, before))
            return false;
        if (!made && !(before && identicalValue(fresh, *before))) {
            list.reserve(count);
            list.append(earlier->first(i));
            made = true;
        }
        if (made)
            list.append(std::move(fresh));
        ++i;
    }
    if (made)
        out = std::move(list);
    else
        out = count == earlier->size() ? *earlier : earlier->first(count);
    return true;
}

template <typename T>
bool readJsonValue(simdjson::dom::element json, std::optional<T> &out, const std::optional<T> *earlier)
{
    if (json.is_null()) {
        out.reset();
        return true;
    }
    out.emplace();
    return readJsonElement(json, *out, earlier && *earlier ? &**earlier : static_cast<const T *>(nullptr));
}

// decodeRecord with every field read against the same field of `earlier`; then, when every field is
// identical, the earlier record itself, sharing all of its data.
template <typename Record, typename Fields>
bool decodeRecord(simdjson::dom::element json, Record &out, const Fields &fields, const Record *earlier)
{
    if (!earlier)
        return decodeRecord(json, out, fields);
    const bool decoded = decodeFields(json, fields, [&](simdjson::dom::element value, const auto &field) {
        return readJsonValue(value, out.*(field.member), &(earlier->*(field.member)));
    });
    if (!decoded)
        return false;
    if (identicalFields(out, *earlier, fields))
        out = *earlier;
    return true;
}

// ---- encoding ----

inline void writeJsonValue(JsonWriter &writer, const QString &text)
{
    writer.value(text);
}
inline void writeJsonValue(JsonWriter &writer, qint64 number)
{
    writer.value(number);
}
inline void writeJsonValue(JsonWriter &writer, double number)
{
    writer.value(number);
}
inline void writeJsonValue(JsonWriter &writer, bool flag)
{
    writer.value(flag);
}

template <typename T>
requires requires(JsonWriter &writer, const T &record)
{
    encodeJson(writer, record);
}
void writeJsonValue(JsonWriter &writer, const T &record)
{
    encodeJson(writer, record);
}

template <typename T> void writeJsonValue(JsonWriter &writer, const QList<T> &list)
{
    writer.beginArray();
    for (const T &item : list)
        writeJsonValue(writer, item);
    writer.endArray();
}

template <typename T> void writeJsonField(JsonWriter &writer, std::string_view key, const T &value)
{
    writer.key(QLatin1StringView(key.data(), qsizetype(key.size())));
    writeJsonValue(writer, value);
}

// Absent optionals are left out; null is never written.
template <typename T>
void writeJsonField(JsonWriter &writer, std::string_view key, const std::optional<T> &value)
{
    if (value)
        writeJsonField(writer, key, *value);
}

template <typename Record, typename Fields>
void encodeRecord(JsonWriter &writer, const Record &record, const Fields &fields)
{
    writer.beginObject();
    std::apply([&](const auto &...f) { (writeJsonField(writer, f.key, record.*(f.member)), ...); }, fields);
    writer.endObject();
}
