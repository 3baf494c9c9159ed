/*
 * Translates places, settlements and derived names between JSON and their structs. Constexpr
 * tables pair each JSON key with a struct member, and decoding, comparing and encoding all run
 * over the same table, so an entry added there takes part in all the operations its record has.
 * The plain records hand their table to the shared record helpers. PhotoLocation goes field by
 * field through memberOf(), because its flat JSON object is spread over the struct and the
 * location inside it.
 */
#include "model/LocationJson.h"

#include "model/RecordCoding.h"

#include <type_traits>

namespace {

// What the catalog stores of a place; an edit's place adds its instruction about coordinates.
constexpr auto placeFields = std::tuple{
    field("country", &ShootingLocation::country),         field("city", &ShootingLocation::city),
    field("region", &ShootingLocation::region),           field("place", &ShootingLocation::place),
    field("latitude", &ShootingLocation::latitude),       field("longitude", &ShootingLocation::longitude),
    field("approximate", &ShootingLocation::approximate), field("manual", &ShootingLocation::manual),
};

// Only a ShootingLocation coded on its own carries this key; the photo table below takes
// placeFields without it.
constexpr auto shootingLocationFields = std::tuple_cat(
    placeFields, std::tuple{field("replaceCoordinates", &ShootingLocation::replaceCoordinates)});

constexpr auto namedSettlementFields = std::tuple{
    field("name", &NamedSettlement::name),
    field("latitude", &NamedSettlement::latitude),
    field("longitude", &NamedSettlement::longitude),
};

constexpr auto settlementNamesFields = std::tuple{
    field("country", &SettlementNames::country),
    field("city", &SettlementNames::city),
    field("region", &SettlementNames::region),
};

// A photo's place is one flat object: the photo's id beside the fields of the place its file holds,
// and the names derived from its point as an object of their own.
constexpr auto photoLocationFields =
    std::tuple_cat(std::tuple{reference("photo", &PhotoLocation::photo)}, placeFields,
                   std::tuple{field("derivedNames", &PhotoLocation::derivedNames)});

// Finds the member a table entry stands for, either in the record itself or in its nested
// location. The result is const when the record is, so decoding and encoding can share it.
template <typename Record, typename Field> auto &memberOf(Record &record, const Field &field)
{
    // A member pointer can be invoked on the record only if it belongs to the record's type: photo
    // and derivedNames do, while country or latitude lead to the location.
    if constexpr (std::is_invocable_v<decltype(field.member), Record &>)
        return record.*(field.member);
    else
        return record.location.*(field.member);
}

} // namespace

bool decodeJson(simdjson::dom::element json, PhotoLocation &out)
{
    return decodeFields(json, photoLocationFields, [&](simdjson::dom::element value, const auto &field) {
        // The lambda sees the field as a const reference, so the qualifiers are stripped to name
        // the plain field type.
        return readFieldValue<std::remove_cvref_t<decltype(field)>>(value, memberOf(out, field));
    });
}

// The unnamed pointer is never read; its type alone selects this overload.
void idsNamed(simdjson::dom::element json, const PhotoLocation *, SharedIds::Batch &batch)
{
    addReferences(json, photoLocationFields, batch);
}

bool identicalRecord(const PhotoLocation &a, const PhotoLocation &b)
{
    // The fold stops at the first field that differs.
    return std::apply(
        [&](const auto &...f) { return (identicalValue(memberOf(a, f), memberOf(b, f)) && ...); },
        photoLocationFields);
}

bool decodeJson(simdjson::dom::element json, PhotoLocation &out, const PhotoLocation *earlier)
{
    // Without an earlier record there is nothing to compare with, so the plain overload does the
    // work.
    if (!earlier)
        return decodeJson(json, out);
    const bool decoded =
        decodeFields(json, photoLocationFields, [&](simdjson::dom::element value, const auto &field) {
            // Each field is read with its counterpart from the earlier record at hand.
            return readFieldValue<std::remove_cvref_t<decltype(field)>>(value, memberOf(out, field),
                                                                        &memberOf(*earlier, field));
        });
    if (!decoded)
        return false;
    // Reached only after a successful decode. When no field differs, the earlier record's values
    // replace the freshly decoded ones.
    if (identicalRecord(out, *earlier))
        out = *earlier;
    return true;
}

bool decodeJson(simdjson::dom::element json, ShootingLocation &out)
{
    return decodeRecord(json, out, shootingLocationFields);
}

bool decodeJson(simdjson::dom::element json, NamedSettlement &out)
{
    return decodeRecord(json, out, namedSettlementFields);
}

bool decodeJson(simdjson::dom::element json, SettlementNames &out)
{
    return decodeRecord(json, out, settlementNamesFields);
}

bool decodeJson(simdjson::dom::element json, SettlementNames &out, const SettlementNames *earlier)
{
    return decodeRecord(json, out, settlementNamesFields, earlier);
}

bool identicalRecord(const SettlementNames &a, const SettlementNames &b)
{
    return identicalFields(a, b, settlementNamesFields);
}

void encodeJson(JsonWriter &writer, const PhotoLocation &record)
{
    writer.beginObject();
    // The comma fold runs from left to right, so keys come out in table order: photo first, then
    // the place's fields, derivedNames last.
    std::apply([&](const auto &...f) { (writeJsonField(writer, f.key, memberOf(record, f)), ...); },
               photoLocationFields);
    writer.endObject();
}

void encodeJson(JsonWriter &writer, const ShootingLocation &record)
{
    encodeRecord(writer, record, shootingLocationFields);
}

void encodeJson(JsonWriter &writer, const NamedSettlement &record)
{
    encodeRecord(writer, record, namedSettlementFields);
}

void encodeJson(JsonWriter &writer, const SettlementNames &record)
{
    encodeRecord(writer, record, settlementNamesFields);
}
