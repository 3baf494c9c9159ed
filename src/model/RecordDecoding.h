#pragma once

// Strict decoding of a record from its field table: each JSON value is read into its field's type or
// the whole record fails. Long lists are read in parts at the same time (`ListInParts`).

#include "model/ListInParts.h"
#include "model/ParallelTasks.h"
#include "model/RecordField.h"
#include "model/SharedIds.h"
#include "model/Utf8Equality.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <simdjson.h>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

// Whether `earlier` is there and holds the text `text` spells.
inline bool sameAsEarlier(const QString *earlier, std::string_view text)
{
    return earlier && equalsUtf8(*earlier, text);
}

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

// The records of a long list are decoded a few at a time after the ids they name are prefetched
// together (SharedIds::prefetch), where the record has an idsNamed overload (found by
// argument-dependent lookup) to say which those are.
constexpr qsizetype prefetchedRecords = 16;

template <typename T> void prefetchIdsNamed(simdjson::dom::array::iterator item, qsizetype count)
{
    if constexpr (requires(SharedIds::Batch & batch) {
                      idsNamed(*item, static_cast<const T *>(nullptr), batch);
                  }) {
        if (!SharedIds::prefetching())
            return;
        SharedIds::Batch batch;
        for (qsizetype k = 0; k < count; ++k, ++item)
            idsNamed(*item, static_cast<const T *>(nullptr), batch);
        SharedIds::prefetch(batch);
    }
}

template <typename T> bool readLongJsonList(simdjson::dom::array array, qsizetype count, QList<T> &out)
{
    ListInParts<T> list(array, count);
    const bool read = list.readEachPart([&](typename ListInParts<T>::Part &part) {
        auto item = part.item;
        for (qsizetype i = part.first; i < part.end && !list.stopped(); ++i, ++item) {
            if ((i - part.first) % prefetchedRecords == 0)
                prefetchIdsNamed<T>(item, std::min(prefetchedRecords, part.end - i));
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

// An id: the earlier text when equal to the last code unit, else the catalog's shared text of that id
// while SharedIds are in scope, else a text of its own.
inline bool readReference(simdjson::dom::element json, QString &out, const QString *earlier)
{
    std::string_view text;
    if (json.get_string().get(text) != simdjson::SUCCESS)
        return false;
    if (sameAsEarlier(earlier, text))
        out = *earlier;
    else if (const QString *shared = SharedIds::find(text))
        out = *shared;
    else
        out = QString::fromUtf8(text.data(), qsizetype(text.size()));
    return true;
}

inline bool readReference(simdjson::dom::element json, std::optional<QString> &out,
                          const std::optional<QString> *earlier)
{
    if (json.is_null()) {
        out.reset();
        return true;
    }
    out.emplace();
    return readReference(json, *out, earlier && *earlier ? &**earlier : nullptr);
}

// The texts of the record's reference fields, for SharedIds::prefetch.
template <typename Fields>
void addReferences(simdjson::dom::element json, const Fields &fields, SharedIds::Batch &batch)
{
    simdjson::dom::object object;
    if (json.get_object().get(object) != simdjson::SUCCESS)
        return;
    for (const simdjson::dom::key_value_pair member : object) {
        [&]<std::size_t... I>(std::index_sequence<I...>)
        {
            (void)(((std::tuple_element_t<I, Fields>::reference && member.key == std::get<I>(fields).key &&
                     (batch.add(member.value), true)) ||
                    ...));
        }
        (std::make_index_sequence<std::tuple_size_v<Fields>>{});
    }
}

// One field's value, by its table entry.
template <typename Field, typename T> bool readFieldValue(simdjson::dom::element json, T &out)
{
    if constexpr (Field::reference)
        return readReference(json, out, nullptr);
    else
        return readJsonValue(json, out);
}

// Decodes into a default-constructed record. Any failure fails the whole record and leaves it partly
// filled.
template <typename Record, typename Fields>
bool decodeRecord(simdjson::dom::element json, Record &out, const Fields &fields)
{
    return decodeFields(json, fields, [&](simdjson::dom::element value, const auto &field) {
        return readFieldValue<std::remove_cvref_t<decltype(field)>>(value, out.*(field.member));
    });
}
