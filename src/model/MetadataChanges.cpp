/*
 * Writes the changes that are set as one JSON object, with isEmpty() and json() putting the
 * location through the same encodable() test, so a place that is left out does not count as a
 * change either.
 */
#include "model/MetadataChanges.h"

#include "model/JsonWriter.h"
#include "model/LocationJson.h"

#include <cmath>

namespace {

bool encodable(const std::optional<double> &number)
{
    // An absent number passes; NaN and the infinities fail, since JSON has no form for them.
    return !number || std::isfinite(*number);
}

bool encodable(const ShootingLocation &location)
{
    return encodable(location.latitude) && encodable(location.longitude);
}

} // namespace

bool MetadataChanges::isEmpty() const
{
    return !shotDate && !(location && encodable(*location)) && !description && !descriptionMode &&
           !keywords && !keywordsMode;
}

QByteArray MetadataChanges::json() const
{
    JsonWriter writer;
    writer.beginObject();
    writer.field(u"shotDate", shotDate);
    if (location && encodable(*location)) {
        writer.key(u"location");
        encodeJson(writer, *location);
    }
    writer.field(u"description", description);
    writer.field(u"descriptionMode", descriptionMode);
    if (keywords)
        writer.field(u"keywords", *keywords);
    writer.field(u"keywordsMode", keywordsMode);
    writer.endObject();
    return writer.take();
}
