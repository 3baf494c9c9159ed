#pragma once

#include "model/JsonWriter.h"
#include "model/PhotoTrashPlan.h"

#include <simdjson.h>

// JSON coding of trash plans and receipts, with the rules of CatalogJson.h. The encoding is compact,
// so a receipt always fits on one line of a receipts file.

bool decodeJson(simdjson::dom::element json, PhotoTrashItem &out);
bool decodeJson(simdjson::dom::element json, PhotoTrashReceipt &out);
bool decodeJson(simdjson::dom::element json, PhotoTrashPlan &out);

void encodeJson(JsonWriter &writer, const PhotoTrashItem &record);
void encodeJson(JsonWriter &writer, const PhotoTrashReceipt &record);
void encodeJson(JsonWriter &writer, const PhotoTrashPlan &record);
