/*
 * Codes duplicate reports and search scopes as JSON, with one table of keys and members per type
 * serving both directions. Decoding a report works down through its groups to their members by way
 * of the overloads here, and encoding takes the same path.
 */
#include "model/DuplicateJson.h"

#include "model/RecordCoding.h"

namespace {

constexpr auto folderFields = std::tuple{
    field("root", &DuplicateFolder::root),
    field("relative", &DuplicateFolder::relative),
};

constexpr auto scopeFields = std::tuple{
    field("folders", &DuplicateSearchScope::folders),
    field("includeSubfolders", &DuplicateSearchScope::includeSubfolders),
};

// None of these members is optional, so a single missing key fails the member and, decoding being
// all or nothing, the whole report with it.
constexpr auto memberFields = std::tuple{
    field("id", &DuplicateMember::id),         field("path", &DuplicateMember::path),
    field("thumb", &DuplicateMember::thumb),   field("hash", &DuplicateMember::hash),
    field("stamp", &DuplicateMember::stamp),   field("width", &DuplicateMember::width),
    field("height", &DuplicateMember::height), field("size", &DuplicateMember::size),
};

constexpr auto groupFields = std::tuple{
    field("id", &DuplicateGroup::id),
    field("kind", &DuplicateGroup::kind),
    field("members", &DuplicateGroup::members),
};

// `scope` is the one optional entry: it is left out for a search of the whole catalog. `created`
// is written even when empty, and has to be present on reading.
constexpr auto reportFields = std::tuple{
    field("groups", &DuplicateReport::groups),   field("level", &DuplicateReport::level),
    field("checked", &DuplicateReport::checked), field("errors", &DuplicateReport::errors),
    field("created", &DuplicateReport::created), field("scope", &DuplicateReport::scope),
};

} // namespace

bool decodeJson(simdjson::dom::element json, DuplicateFolder &out)
{
    return decodeRecord(json, out, folderFields);
}
bool decodeJson(simdjson::dom::element json, DuplicateSearchScope &out)
{
    return decodeRecord(json, out, scopeFields);
}
bool decodeJson(simdjson::dom::element json, DuplicateMember &out)
{
    return decodeRecord(json, out, memberFields);
}
bool decodeJson(simdjson::dom::element json, DuplicateGroup &out)
{
    return decodeRecord(json, out, groupFields);
}
// Takes no earlier report and sets up no shared ids, unlike the catalog decode, so each report is
// read on its own.
bool decodeJson(simdjson::dom::element json, DuplicateReport &out)
{
    return decodeRecord(json, out, reportFields);
}

void encodeJson(JsonWriter &writer, const DuplicateFolder &record)
{
    encodeRecord(writer, record, folderFields);
}
void encodeJson(JsonWriter &writer, const DuplicateSearchScope &record)
{
    encodeRecord(writer, record, scopeFields);
}
void encodeJson(JsonWriter &writer, const DuplicateMember &record)
{
    encodeRecord(writer, record, memberFields);
}
void encodeJson(JsonWriter &writer, const DuplicateGroup &record)
{
    encodeRecord(writer, record, groupFields);
}
void encodeJson(JsonWriter &writer, const DuplicateReport &record)
{
    encodeRecord(writer, record, reportFields);
}
