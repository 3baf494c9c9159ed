/*
 * Declares a matching decodeJson and encodeJson for each record of a duplicate report, from a
 * single folder up to the whole report.
 */
#pragma once

#include "model/DuplicateReport.h"
#include "model/DuplicateSearchScope.h"
#include "model/JsonWriter.h"

#include <simdjson.h>

// JSON coding of the duplicate report and the search scope, with the rules of CatalogJson.h.

bool decodeJson(simdjson::dom::element json, DuplicateFolder &out);
bool decodeJson(simdjson::dom::element json, DuplicateSearchScope &out);
bool decodeJson(simdjson::dom::element json, DuplicateMember &out);
bool decodeJson(simdjson::dom::element json, DuplicateGroup &out);
// False covers the nested groups, members and scope as well; a report is not accepted in part.
bool decodeJson(simdjson::dom::element json, DuplicateReport &out);

// The encoders return nothing, so a caller has no result to check.
void encodeJson(JsonWriter &writer, const DuplicateFolder &record);
void encodeJson(JsonWriter &writer, const DuplicateSearchScope &record);
void encodeJson(JsonWriter &writer, const DuplicateMember &record);
void encodeJson(JsonWriter &writer, const DuplicateGroup &record);
void encodeJson(JsonWriter &writer, const DuplicateReport &record);
