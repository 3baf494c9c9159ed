/*
 * Pairs a `decodeJson` overload with an `encodeJson` overload for each record type, so the type of
 * the argument alone selects the coding, and a field added to one of these records has to be
 * handled in both directions.
 */
#pragma once

#include "model/DecisionUpdate.h"
#include "model/FileMetadata.h"
#include "model/JsonWriter.h"
#include "model/MetadataItem.h"
#include "model/PhotoUpdate.h"

#include <simdjson.h>

// JSON coding of the backend's answers to single commands, with the rules of CatalogJson.h.

bool decodeJson(simdjson::dom::element json, MetadataItem &out);
bool decodeJson(simdjson::dom::element json, FileMetadata &out);
bool decodeJson(simdjson::dom::element json, DecisionUpdate &out);
bool decodeJson(simdjson::dom::element json, PhotoUpdate &out);

void encodeJson(JsonWriter &writer, const MetadataItem &record);
void encodeJson(JsonWriter &writer, const FileMetadata &record);
void encodeJson(JsonWriter &writer, const DecisionUpdate &record);
void encodeJson(JsonWriter &writer, const PhotoUpdate &record);
