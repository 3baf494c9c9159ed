#pragma once

// The generic machinery behind every record's JSON coding. A record is described once by a tuple of
// (key, member pointer) pairs in table order; decoding and encoding are both driven by that table,
// so the two directions cannot drift apart. Include this only from the *Json.cpp files.

#include "model/JsonWriter.h"

#include <QAnyStringView>
#include <QList>
#include <QString>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <simdjson.h>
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

template <typename T> bool readJsonValue(simdjson::dom::element json, QList<T> &out)
{
    simdjson::dom::array array;
    if (json.get_array().get(array) != simdjson::SUCCESS)
        return false;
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
    QList<T> list;
    bool made = false;
    qsizetype i = 0;
    for (const simdjson::dom::element item : array) {
        const T *before = i < earlier->size() ? &(*earlier)[i] : nullptr;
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
