#pragma once

#include "model/JsonWriter.h"
#include "model/PhotoLocation.h"
#include "model/ShootingLocation.h"

#include <simdjson.h>

// JSON coding of shooting places, with the rules of CatalogJson.h.

bool decodeJson(simdjson::dom::element json, PhotoLocation &out);
bool decodeJson(simdjson::dom::element json, ShootingLocation &out);

void encodeJson(JsonWriter &writer, const PhotoLocation &record);
void encodeJson(JsonWriter &writer, const ShootingLocation &record);
