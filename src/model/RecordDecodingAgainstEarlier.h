#pragma once

// A catalog arrives whole after every change, and nearly all of it equals the catalog before. Decoded
// against the earlier records, a text equal to the earlier one to the last code unit shares its data, a
// record equal in every field is the earlier record, and a list whose every element is the earlier one
// is the earlier list: what did not change allocates nothing. The value is the one a plain decode gives.

#include "model/ListInParts.h"
#include "model/ParallelTasks.h"
#include "model/RecordDecoding.h"

#include <QList>
#include <QString>
#include <cstring>
#include <optional>
#include <simdjson.h>
#include <string_view>
#include <tuple>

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
    if (sameAsEarlier(earlier, text))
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

// One field's value against the same field of the earlier record, by its table entry.
template <typename Field, typename T>
bool readFieldValue(simdjson::dom::element json, T &out, const T *earlier)
{
    if constexpr (Field::reference)
        return readReference(json, out, earlier);
    else
        return readJsonValue(json, out, earlier);
}

// decodeRecord with every field read against the same field of `earlier`; then, when every field is
// identical, the earlier record itself, sharing all of its data.
template <typename Record, typename Fields>
bool decodeRecord(simdjson::dom::element json, Record &out, const Fields &fields, const Record *earlier)
{
    if (!earlier)
        return decodeRecord(json, out, fields);
    const bool decoded = decodeFields(json, fields, [&](simdjson::dom::element value, const auto &field) {
        return readFieldValue<std::remove_cvref_t<decltype(field)>>(value, out.*(field.member),
                                                                    &(earlier->*(field.member)));
    });
    if (!decoded)
        return false;
    if (identicalFields(out, *earlier, fields))
        out = *earlier;
    return true;
}
