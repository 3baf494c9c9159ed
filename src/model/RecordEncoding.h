/*
 * Writes a record as a JSON object by walking its field table. encodeRecord opens the object and
 * passes each member to writeJsonField, which writes the key and lets overload resolution pick the
 * writeJsonValue for the member's type. Lists call writeJsonValue for each element and nested
 * records go to their own encodeJson, so values can nest.
 */
#pragma once

// Encoding a record from its field table, keys in table order; absent optionals are left out.

#include "model/JsonWriter.h"
#include "model/RecordField.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <optional>
#include <string_view>
#include <tuple>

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
    // The key's bytes are taken as Latin-1, so keys should be plain ASCII to come out as spelled.
    writer.key(QLatin1StringView(key.data(), qsizetype(key.size())));
    writeJsonValue(writer, value);
}

// Absent optionals are left out; null is never written.
template <typename T>
void writeJsonField(JsonWriter &writer, std::string_view key, const std::optional<T> &value)
{
    // Tested before the key goes out, so no key is left without a value.
    if (value)
        writeJsonField(writer, key, *value);
}

template <typename Record, typename Fields>
void encodeRecord(JsonWriter &writer, const Record &record, const Fields &fields)
{
    writer.beginObject();
    // The comma fold runs left to right, which is what keeps table order.
    std::apply([&](const auto &...f) { (writeJsonField(writer, f.key, record.*(f.member)), ...); }, fields);
    writer.endObject();
}
