#pragma once

#include "model/JsonWriter.h"
#include "model/NamedSettlement.h"
#include "model/PhotoLocation.h"
#include "model/SettlementNames.h"
#include "model/SharedIds.h"
#include "model/ShootingLocation.h"

#include <simdjson.h>

// JSON coding of shooting places, with the rules of CatalogJson.h.

bool decodeJson(simdjson::dom::element json, PhotoLocation &out);
// Against the place record before it in the catalog before (see RecordDecodingAgainstEarlier.h): an
// unchanged record is the earlier one, so an unchanged list of places is the earlier list.
bool decodeJson(simdjson::dom::element json, PhotoLocation &out, const PhotoLocation *earlier);
bool identicalRecord(const PhotoLocation &a, const PhotoLocation &b);
// The photo a place record names, for the decode of a long list of them to prefetch.
void idsNamed(simdjson::dom::element json, const PhotoLocation *, SharedIds::Batch &batch);
bool decodeJson(simdjson::dom::element json, ShootingLocation &out);
bool decodeJson(simdjson::dom::element json, NamedSettlement &out);
bool decodeJson(simdjson::dom::element json, SettlementNames &out);
bool decodeJson(simdjson::dom::element json, SettlementNames &out, const SettlementNames *earlier);
bool identicalRecord(const SettlementNames &a, const SettlementNames &b);

void encodeJson(JsonWriter &writer, const PhotoLocation &record);
void encodeJson(JsonWriter &writer, const ShootingLocation &record);
void encodeJson(JsonWriter &writer, const NamedSettlement &record);
void encodeJson(JsonWriter &writer, const SettlementNames &record);
