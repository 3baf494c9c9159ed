#include "model/LocationJson.h"

#include "model/RecordCoding.h"

namespace {

constexpr auto photoLocationFields = std::tuple{
    field("photo", &PhotoLocation::photo),         field("country", &PhotoLocation::country),
    field("city", &PhotoLocation::city),           field("region", &PhotoLocation::region),
    field("place", &PhotoLocation::place),         field("latitude", &PhotoLocation::latitude),
    field("longitude", &PhotoLocation::longitude), field("approximate", &PhotoLocation::approximate),
    field("manual", &PhotoLocation::manual),
};

constexpr auto shootingLocationFields = std::tuple{
    field("country", &ShootingLocation::country),
    field("city", &ShootingLocation::city),
    field("region", &ShootingLocation::region),
    field("place", &ShootingLocation::place),
    field("latitude", &ShootingLocation::latitude),
    field("longitude", &ShootingLocation::longitude),
    field("approximate", &ShootingLocation::approximate),
    field("manual", &ShootingLocation::manual),
    field("replaceCoordinates", &ShootingLocation::replaceCoordinates),
};

} // namespace

bool decodeJson(simdjson::dom::element json, PhotoLocation &out)
{
    return decodeRecord(json, out, photoLocationFields);
}

bool decodeJson(simdjson::dom::element json, ShootingLocation &out)
{
    return decodeRecord(json, out, shootingLocationFields);
}

void encodeJson(JsonWriter &writer, const PhotoLocation &record)
{
    encodeRecord(writer, record, photoLocationFields);
}

void encodeJson(JsonWriter &writer, const ShootingLocation &record)
{
    encodeRecord(writer, record, shootingLocationFields);
}
