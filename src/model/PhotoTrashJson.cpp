/*
 * Maps the three trash records to JSON and back. Each record has one table pairing keys with
 * members, and both its decoder and its encoder use that table, so the two directions cannot
 * disagree about a key.
 */
#include "model/PhotoTrashJson.h"

#include "model/RecordCoding.h"

namespace {

// The quoted string is the JSON key: renaming a member leaves the format alone, while changing the
// string changes it for reading and writing at once.
constexpr auto itemFields = std::tuple{
    field("id", &PhotoTrashItem::id),
    field("path", &PhotoTrashItem::path),
    field("hash", &PhotoTrashItem::hash),
};

constexpr auto receiptFields = std::tuple{
    field("id", &PhotoTrashReceipt::id),
    field("trash", &PhotoTrashReceipt::trash),
};

constexpr auto planFields = std::tuple{
    field("token", &PhotoTrashPlan::token),       field("journal", &PhotoTrashPlan::journal),
    field("items", &PhotoTrashPlan::items),       field("completed", &PhotoTrashPlan::completed),
    field("receipts", &PhotoTrashPlan::receipts),
};

} // namespace

bool decodeJson(simdjson::dom::element json, PhotoTrashItem &out)
{
    return decodeRecord(json, out, itemFields);
}
bool decodeJson(simdjson::dom::element json, PhotoTrashReceipt &out)
{
    return decodeRecord(json, out, receiptFields);
}
bool decodeJson(simdjson::dom::element json, PhotoTrashPlan &out)
{
    return decodeRecord(json, out, planFields);
}

void encodeJson(JsonWriter &writer, const PhotoTrashItem &record)
{
    encodeRecord(writer, record, itemFields);
}
void encodeJson(JsonWriter &writer, const PhotoTrashReceipt &record)
{
    encodeRecord(writer, record, receiptFields);
}
void encodeJson(JsonWriter &writer, const PhotoTrashPlan &record)
{
    encodeRecord(writer, record, planFields);
}
