#pragma once

#include "model/Catalog.h"
#include "model/JsonWriter.h"
#include "model/SharedIds.h"

#include <simdjson.h>

// JSON coding of the catalog and its records. Keys are the field names; a required field must be
// present and not null, a missing or null optional is absent, unknown keys are ignored. Decoding is
// all or nothing and writes into a default-constructed record (see decodedJson in RecordJson.h for
// the convenient form). Encoding writes the fields in declaration order and leaves absent optionals out.

bool decodeJson(simdjson::dom::element json, Root &out);
bool decodeJson(simdjson::dom::element json, Photo &out);
bool decodeJson(simdjson::dom::element json, Face &out);
bool decodeJson(simdjson::dom::element json, Person &out);
bool decodeJson(simdjson::dom::element json, Album &out);
bool decodeJson(simdjson::dom::element json, PeopleAlbum &out);
bool decodeJson(simdjson::dom::element json, FolderGroup &out);
bool decodeJson(simdjson::dom::element json, ArchivedRoot &out);
bool decodeJson(simdjson::dom::element json, Catalog &out);

// The same decoding against an earlier answer: whatever equals the earlier value to the last code unit
// (a text, a photo, a face, a whole list) shares the earlier value's data. Only the photos and faces,
// the bulk of a catalog, are compared; `earlier` may be null.
bool decodeJson(simdjson::dom::element json, Photo &out, const Photo *earlier);
bool decodeJson(simdjson::dom::element json, Face &out, const Face *earlier);
bool decodeJson(simdjson::dom::element json, Catalog &out, const Catalog *earlier);

// The ids a face names, for the decode of a long list of faces to prefetch (see RecordDecoding.h).
void idsNamed(simdjson::dom::element json, const Face *, SharedIds::Batch &batch);

void encodeJson(JsonWriter &writer, const Root &record);
void encodeJson(JsonWriter &writer, const Photo &record);
void encodeJson(JsonWriter &writer, const Face &record);
void encodeJson(JsonWriter &writer, const Person &record);
void encodeJson(JsonWriter &writer, const Album &record);
void encodeJson(JsonWriter &writer, const PeopleAlbum &record);
void encodeJson(JsonWriter &writer, const FolderGroup &record);
void encodeJson(JsonWriter &writer, const ArchivedRoot &record);
void encodeJson(JsonWriter &writer, const Catalog &record);
