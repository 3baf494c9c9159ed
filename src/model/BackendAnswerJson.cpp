/*
 * Translates backend answer records to and from JSON by means of one field table per record. Each
 * table pairs a JSON key with a struct member, and the `decodeJson` and `encodeJson` overloads of
 * a record hand the same table to `decodeRecord` and `encodeRecord`. Reading and writing therefore
 * agree on the keys, and a change to a table affects both directions.
 */
#include "model/BackendAnswerJson.h"

#include "model/CatalogJson.h"
#include "model/LocationJson.h"
#include "model/RecordCoding.h"

namespace {

// The quoted key is what appears in the JSON. The member may be renamed freely as long as the
// string stays, while a changed string also changes what the other side must send and accept.
constexpr auto metadataItemFields = std::tuple{
    field("key", &MetadataItem::key),
    field("value", &MetadataItem::value),
};

// A tuple rather than an array, because members of different types give entries of different
// types. A member added to `FileMetadata` is neither read nor written here until it has an entry.
constexpr auto fileMetadataFields = std::tuple{
    field("photoID", &FileMetadata::photoID),
    field("path", &FileMetadata::path),
    field("names", &FileMetadata::names),
    field("keywords", &FileMetadata::keywords),
    field("regionNames", &FileMetadata::regionNames),
    field("shotDate", &FileMetadata::shotDate),
    field("description", &FileMetadata::description),
    field("revision", &FileMetadata::revision),
    field("format", &FileMetadata::format),
    field("readToken", &FileMetadata::readToken),
    field("canEdit", &FileMetadata::canEdit),
    field("allTags", &FileMetadata::allTags),
    field("fileSize", &FileMetadata::fileSize),
    field("fileModified", &FileMetadata::fileModified),
    field("fileCreated", &FileMetadata::fileCreated),
    field("location", &FileMetadata::location),
    field("exifLocation", &FileMetadata::exifLocation),
    field("xmpLocation", &FileMetadata::xmpLocation),
    field("derivedLocation", &FileMetadata::derivedLocation),
    field("derivedSettlement", &FileMetadata::derivedSettlement),
    field("cutShort", &FileMetadata::cutShort),
    field("uncertainTexts", &FileMetadata::uncertainTexts),
};

// Removals have entries of their own beside `faces` and `people`, so an update can name what is
// gone as well as what it carries.
constexpr auto decisionUpdateFields = std::tuple{
    field("photoID", &DecisionUpdate::photoID),
    field("faces", &DecisionUpdate::faces),
    field("people", &DecisionUpdate::people),
    field("message", &DecisionUpdate::message),
    field("removedPeople", &DecisionUpdate::removedPeople),
    field("savedFaceID", &DecisionUpdate::savedFaceID),
    field("removedFaces", &DecisionUpdate::removedFaces),
};

constexpr auto photoUpdateFields = std::tuple{
    field("photos", &PhotoUpdate::photos),
    field("removedPhotos", &PhotoUpdate::removedPhotos),
    field("locations", &PhotoUpdate::locations),
    field("message", &PhotoUpdate::message),
};

} // namespace

// The result of `decodeRecord` is passed on unchanged, so the caller has to check it before
// relying on `out`. The overloads stand outside the unnamed namespace so that other sources can
// call them, while the tables stay private to this one.
bool decodeJson(simdjson::dom::element json, MetadataItem &out)
{
    return decodeRecord(json, out, metadataItemFields);
}
bool decodeJson(simdjson::dom::element json, FileMetadata &out)
{
    return decodeRecord(json, out, fileMetadataFields);
}
bool decodeJson(simdjson::dom::element json, DecisionUpdate &out)
{
    return decodeRecord(json, out, decisionUpdateFields);
}
bool decodeJson(simdjson::dom::element json, PhotoUpdate &out)
{
    return decodeRecord(json, out, photoUpdateFields);
}

// The overloads are chosen by record type alone, so each must name its own record's table; the
// member pointers of another record would not fit.
void encodeJson(JsonWriter &writer, const MetadataItem &record)
{
    encodeRecord(writer, record, metadataItemFields);
}
void encodeJson(JsonWriter &writer, const FileMetadata &record)
{
    encodeRecord(writer, record, fileMetadataFields);
}
void encodeJson(JsonWriter &writer, const DecisionUpdate &record)
{
    encodeRecord(writer, record, decisionUpdateFields);
}
void encodeJson(JsonWriter &writer, const PhotoUpdate &record)
{
    encodeRecord(writer, record, photoUpdateFields);
}
