#pragma once

#include "model/JsonWriter.h"
#include "model/StorageInfo.h"
#include "model/StoragePolicy.h"

#include <simdjson.h>

// JSON coding of the storage report and the backup policy, with the rules of CatalogJson.h.

bool decodeJson(simdjson::dom::element json, StoragePolicy &out);
bool decodeJson(simdjson::dom::element json, StorageEntry &out);
bool decodeJson(simdjson::dom::element json, ManualBackup &out);
bool decodeJson(simdjson::dom::element json, StorageInfo &out);

void encodeJson(JsonWriter &writer, const StoragePolicy &record);
void encodeJson(JsonWriter &writer, const StorageEntry &record);
void encodeJson(JsonWriter &writer, const ManualBackup &record);
void encodeJson(JsonWriter &writer, const StorageInfo &record);
