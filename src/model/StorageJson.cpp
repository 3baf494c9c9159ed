/*
 * Maps the storage report and its nested records to and from JSON. Each record type has one table
 * pairing JSON keys with members, and its decodeJson and encodeJson overloads both pass that table
 * to the shared record coding. A key changed in a table therefore changes for reading and writing
 * together, and a new member takes part only once it is listed here.
 */
#include "model/StorageJson.h"

#include "model/RecordCoding.h"

namespace {

// A tuple rather than an array, because pointers to members of different types are themselves of
// different types.
constexpr auto policyFields = std::tuple{
    field("enabled", &StoragePolicy::enabled),
    field("maxCopies", &StoragePolicy::maxCopies),
    field("maxBytes", &StoragePolicy::maxBytes),
};

constexpr auto entryFields = std::tuple{
    field("id", &StorageEntry::id),           field("name", &StorageEntry::name),
    field("path", &StorageEntry::path),       field("kind", &StorageEntry::kind),
    field("label", &StorageEntry::label),     field("bytes", &StorageEntry::bytes),
    field("created", &StorageEntry::created), field("protected", &StorageEntry::isProtected),
};

// The protected member is optional here, unlike the plain bool of StorageEntry under the same key,
// so an absent value stays distinct from false.
constexpr auto manualBackupFields = std::tuple{
    field("id", &ManualBackup::id),
    field("name", &ManualBackup::name),
    field("path", &ManualBackup::path),
    field("status", &ManualBackup::status),
    field("bytes", &ManualBackup::bytes),
    field("created", &ManualBackup::created),
    field("verified", &ManualBackup::verified),
    field("available", &ManualBackup::available),
    field("protected", &ManualBackup::isProtected),
};

// Three members hold records that have tables of their own above: policy directly, entries as a
// list and manualBackups as an optional list. The other members are plain numbers and texts, the
// two estimates being optional.
constexpr auto infoFields = std::tuple{
    field("policy", &StorageInfo::policy),
    field("entries", &StorageInfo::entries),
    field("token", &StorageInfo::token),
    field("databaseBytes", &StorageInfo::databaseBytes),
    field("thumbnailBytes", &StorageInfo::thumbnailBytes),
    field("cacheBytes", &StorageInfo::cacheBytes),
    field("freeBytes", &StorageInfo::freeBytes),
    field("backupBytes", &StorageInfo::backupBytes),
    field("originalBytes", &StorageInfo::originalBytes),
    field("message", &StorageInfo::message),
    field("manualBackups", &StorageInfo::manualBackups),
    field("estimatedSnapshotBytes", &StorageInfo::estimatedSnapshotBytes),
    field("estimatedCopyCapacity", &StorageInfo::estimatedCopyCapacity),
};

} // namespace

// The type of the output argument selects the overload, and with it the table; the result of
// decodeRecord is handed back unchanged.
bool decodeJson(simdjson::dom::element json, StoragePolicy &out)
{
    return decodeRecord(json, out, policyFields);
}
bool decodeJson(simdjson::dom::element json, StorageEntry &out)
{
    return decodeRecord(json, out, entryFields);
}
bool decodeJson(simdjson::dom::element json, ManualBackup &out)
{
    return decodeRecord(json, out, manualBackupFields);
}
bool decodeJson(simdjson::dom::element json, StorageInfo &out)
{
    return decodeRecord(json, out, infoFields);
}

// Encoding uses the same tables as decoding, so both directions agree on the key names.
void encodeJson(JsonWriter &writer, const StoragePolicy &record)
{
    encodeRecord(writer, record, policyFields);
}
void encodeJson(JsonWriter &writer, const StorageEntry &record)
{
    encodeRecord(writer, record, entryFields);
}
void encodeJson(JsonWriter &writer, const ManualBackup &record)
{
    encodeRecord(writer, record, manualBackupFields);
}
void encodeJson(JsonWriter &writer, const StorageInfo &record)
{
    encodeRecord(writer, record, infoFields);
}
