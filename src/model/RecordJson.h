#pragma once

// One include for the JSON coding of every record, with the two convenient entry points.

#include "model/BackendAnswerJson.h"
#include "model/CatalogJson.h"
#include "model/DuplicateJson.h"
#include "model/JsonWriter.h"
#include "model/LocationJson.h"
#include "model/PhotoTrashJson.h"
#include "model/StorageJson.h"

#include <QByteArray>
#include <optional>
#include <simdjson.h>

// The record decoded from an already parsed element, or nothing when the element is malformed.
template <typename T> std::optional<T> decodedJson(simdjson::dom::element json)
{
    std::optional<T> record(std::in_place);
    if (!decodeJson(json, *record))
        record.reset();
    return record;
}

// The catalog decoded against an earlier one (see CatalogJson.h), or nothing when the element is
// malformed.
inline std::optional<Catalog> decodedJson(simdjson::dom::element json, const Catalog &earlier)
{
    std::optional<Catalog> catalog(std::in_place);
    if (!decodeJson(json, *catalog, &earlier))
        catalog.reset();
    return catalog;
}

// The compact JSON text of a record.
template <typename T> QByteArray encodedJson(const T &record)
{
    JsonWriter writer;
    encodeJson(writer, record);
    return writer.take();
}
