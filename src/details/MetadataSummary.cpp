/*
 * Turns a file's raw tags and parsed metadata into the texts the inspector shows. MetadataTagTable
 * indexes the tags by key, and the summary fields look themselves up in it through ordered lists
 * of keys. rows() assembles the labelled lines from those lookups and from the place, description
 * and keyword texts, while placeBlock() works from the parsed places alone, choosing between the
 * EXIF and the XMP point. The MetadataSummary functions keep no state between calls, so the caller
 * passes the chosen source in each time.
 */
#include "details/MetadataSummary.h"

#include "model/DerivedPlaceNames.h"
#include "model/JoinedTexts.h"
#include "model/UncertainTexts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <charconv>
#include <cmath>

MetadataTagTable::MetadataTagTable(const std::optional<QList<MetadataItem>> &items)
{
    if (!items)
        return;
    m_values.reserve(items->size());
    // QHash::insert() replaces an existing value, so without this check the last of several equal
    // keys would win instead of the first.
    for (const MetadataItem &item : *items)
        if (!m_values.contains(item.key))
            m_values.insert(item.key, item.value);
}

namespace {

QString coordinatesText(const GeoCoordinate &point)
{
    return QString::number(point.latitude, 'f', 6) + QStringLiteral(", ") +
           QString::number(point.longitude, 'f', 6);
}

QString pointNote(const ShootingLocation &place)
{
    if (place.manual.value_or(false))
        return QStringLiteral("Вручную");
    return place.approximate ? QStringLiteral("Приблизительно") : QString();
}

// Two file places that would read alike, the same coordinates as shown and the same origin: many
// programs copy the EXIF position into XMP, and a choice between them would change nothing.
bool sameShownPoint(const ShootingLocation &exif, const ShootingLocation &xmp)
{
    // Both places must have a valid point, since the result of GeoCoordinate::of is dereferenced
    // unchecked; placeBlock() tests that first. The comparison is on the shown text: latitudes
    // 55.7558261 and 55.7558264 both read 55.755826 and count as the same.
    const auto shown = [](const ShootingLocation &place) {
        return coordinatesText(*GeoCoordinate::of(place.latitude, place.longitude)) + pointNote(place);
    };
    return shown(exif) == shown(xmp);
}

// A JSON array whose elements are all texts; nothing for any other value.
std::optional<QStringList> textArray(const QString &value)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(value.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QStringList texts;
    for (const QJsonValue &element : document.array()) {
        if (!element.isString())
            return std::nullopt;
        texts.append(element.toString());
    }
    return texts;
}

} // namespace

QString MetadataTagTable::tag(const QStringList &keys) const
{
    for (const QString &key : keys) {
        const auto found = m_values.constFind(key);
        if (found == m_values.cend() || found->isEmpty())
            continue;
        // Only a value that starts with a bracket is tried as JSON. ["a","b"] becomes "a, b", []
        // moves on to the next key, and text that merely starts with a bracket, or a list holding
        // a number, is returned as it stands.
        if (!found->startsWith(u'['))
            return *found;
        const std::optional<QStringList> texts = textArray(*found);
        if (!texts)
            return *found;
        if (!texts->isEmpty())
            return texts->join(QStringLiteral(", "));
    }
    return {};
}

QString MetadataSummaryRow::text() const
{
    return label + QStringLiteral(": ") + (value.isEmpty() ? QStringLiteral("—") : value);
}

namespace {

// The order within each of these lists is the preference: tag() stops at the first key that gives
// a value, so moving a key changes which tag wins in a file that carries several.
const QStringList makeKeys = {QStringLiteral("IFD0:Make"), QStringLiteral("XMP-tiff:Make")};
const QStringList modelKeys = {QStringLiteral("IFD0:Model"), QStringLiteral("XMP-tiff:Model")};
const QStringList lensKeys = {QStringLiteral("ExifIFD:LensModel"), QStringLiteral("XMP-exifEX:LensModel"),
                              QStringLiteral("Composite:LensID"), QStringLiteral("QuickTime:LensModel")};
const QStringList apertureKeys = {QStringLiteral("ExifIFD:FNumber"), QStringLiteral("Composite:Aperture"),
                                  QStringLiteral("XMP-exif:FNumber")};
const QStringList exposureKeys = {QStringLiteral("ExifIFD:ExposureTime"),
                                  QStringLiteral("Composite:ShutterSpeed"),
                                  QStringLiteral("XMP-exif:ExposureTime")};
const QStringList isoKeys = {QStringLiteral("ExifIFD:ISO"), QStringLiteral("XMP-exif:ISO")};
const QStringList focalLengthKeys = {QStringLiteral("ExifIFD:FocalLength"),
                                     QStringLiteral("XMP-exif:FocalLength")};
const QStringList softwareKeys = {QStringLiteral("IFD0:Software"), QStringLiteral("XMP-xmp:CreatorTool"),
                                  QStringLiteral("PNG:Software"), QStringLiteral("QuickTime:Software")};
const QStringList authorKeys = {QStringLiteral("XMP-dc:Creator"), QStringLiteral("IFD0:Artist"),
                                QStringLiteral("IPTC:By-line"), QStringLiteral("PNG:Author")};

QString prefixed(const QString &prefix, const QString &value, const QString &suffix = {})
{
    return value.isEmpty() ? QString() : prefix + value + suffix;
}

// The whole text as a number, as a strict parser reads it: no blanks around it, a point before the
// fraction whatever the locale.
std::optional<double> wholeNumber(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    // std::from_chars does not accept a leading plus sign, so it is stepped over here.
    if (begin != end && *begin == '+')
        ++begin;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // Parsing must have used up the text: "0.5 s" stops at the blank and gives nothing, as does
    // "1/125", which stops at the slash.
    if (error != std::errc() || stop != end || begin == end)
        return std::nullopt;
    return value;
}

} // namespace

QString MetadataSummary::camera(const MetadataTagTable &tags)
{
    const QString make = tags.tag(makeKeys);
    const QString model = tags.tag(modelKeys);
    // A model that already names the make stands alone: "Acme" with "ACME 100" gives "ACME 100",
    // not "Acme ACME 100".
    if (!make.isEmpty() && model.contains(make, Qt::CaseInsensitive))
        return model;
    return joinedNonEmpty({make, model}, QStringLiteral(" "));
}

QString MetadataSummary::shortExposure(const QString &exposure)
{
    const std::optional<double> t = wholeNumber(exposure);
    // The negated range also turns away NaN, which from_chars can read from text. Zero, negative
    // values and exposures of a second or longer keep their original text too.
    if (!t || !(*t > 0 && *t < 1))
        return exposure;
    const double n = std::round(1 / *t);
    // The rounded fraction must be within two percent of the real time. For 0.0166 n is 60 and the
    // product 0.996, so it reads "1/60"; for 0.3 n is 3 and the product 0.9, so it stays "0.3".
    if (std::fabs(*t * n - 1) >= 0.02)
        return exposure;
    return QStringLiteral("1/") + QString::number(n, 'f', 0);
}

QString MetadataSummary::shootingParameters(const MetadataTagTable &tags)
{
    const QString exposure = tags.tag(exposureKeys);
    // An absent value must stay an empty string here, without its sign or unit, or the line would
    // show a bare "ISO" or "мм". An exposure of 0.008 comes out as "1/125 с".
    return joinedNonEmpty({prefixed(QStringLiteral("ƒ/"), tags.tag(apertureKeys)),
                           exposure.isEmpty() ? QString() : shortExposure(exposure) + QStringLiteral(" с"),
                           prefixed(QStringLiteral("ISO "), tags.tag(isoKeys)),
                           prefixed(QString(), tags.tag(focalLengthKeys), QStringLiteral(" мм"))},
                          QStringLiteral(" · "));
}

QList<MetadataSummaryRow> MetadataSummary::rows(const FileMetadata &metadata, const MetadataTagTable &tags)
{
    // The camera, place, software, author, description and keywords rows are there even when their
    // value is empty, which text() writes as a dash. The lens and the shooting parameters get a
    // row only when they have a value.
    QList<MetadataSummaryRow> rows{{QStringLiteral("Камера"), camera(tags)}};
    const QString lens = tags.tag(lensKeys);
    if (!lens.isEmpty())
        rows.append({QStringLiteral("Объектив"), lens});
    const QString parameters = shootingParameters(tags);
    if (!parameters.isEmpty())
        rows.append({QStringLiteral("Параметры съёмки"), parameters});
    rows.append({QStringLiteral("Место съёмки"),
                 UncertainTexts::placeTitle(metadata, DerivedPlaceNames::placeTitle(metadata))});
    rows.append({QStringLiteral("ПО"), tags.tag(softwareKeys)});
    rows.append({QStringLiteral("Автор"), tags.tag(authorKeys)});
    rows.append({QStringLiteral("Описание"), UncertainTexts::description(metadata)});
    rows.append({QStringLiteral("Ключевые слова"), UncertainTexts::keywords(metadata)});
    return rows;
}

std::optional<MetadataPlaceBlock> MetadataSummary::placeBlock(const FileMetadata &metadata,
                                                              const QString &source, const QString &photoID)
{
    if (!metadata.location)
        return std::nullopt;
    const auto pointOf = [](const std::optional<ShootingLocation> &place) {
        return place ? GeoCoordinate::of(place->latitude, place->longitude) : std::nullopt;
    };
    // Any source other than "xmp" is treated as EXIF.
    const bool xmpChosen = source == QLatin1String("xmp");
    const std::optional<ShootingLocation> &chosen = xmpChosen ? metadata.xmpLocation : metadata.exifLocation;
    const std::optional<ShootingLocation> &other = xmpChosen ? metadata.exifLocation : metadata.xmpLocation;
    // A file place without a point is never shown in place of one that has it: the choice is offered
    // only between two points, so choosing never empties the block with its own switch.
    const ShootingLocation &shown = !chosen                              ? *metadata.location
                                    : !pointOf(chosen) && pointOf(other) ? *other
                                                                         : *chosen;
    const std::optional<GeoCoordinate> point = GeoCoordinate::of(shown.latitude, shown.longitude);
    if (!point)
        return std::nullopt;

    MetadataPlaceBlock block;
    // The two point checks come first because sameShownPoint() dereferences both places and their
    // points. Equal coordinates still leave a choice when the notes differ, for instance when only
    // one of them was set by hand.
    block.sourceChoice = pointOf(metadata.exifLocation) && pointOf(metadata.xmpLocation) &&
                         !sameShownPoint(*metadata.exifLocation, *metadata.xmpLocation);
    if (block.sourceChoice) {
        block.exifTitle = metadata.exifLocation->manual.value_or(false) ? QStringLiteral("EXIF · вручную")
                                                                        : QStringLiteral("GPS в EXIF");
        block.xmpTitle = metadata.xmpLocation->manual.value_or(false) ? QStringLiteral("XMP · вручную")
                                                                      : QStringLiteral("GPS в XMP");
    }
    block.coordinates = coordinatesText(*point);
    block.note = pointNote(shown);
    // The pin bears the names of the place row, so the map names the settlement the row names,
    // whichever file point it shows.
    const ShootingLocation named = DerivedPlaceNames::shownPlace(metadata).value_or(shown);
    // Only the names are replaced in this copy; the coordinates stay those of the shown file
    // place, so the pin matches the coordinates text.
    ShootingLocation pinned = shown;
    pinned.country = named.country;
    pinned.city = named.city;
    pinned.region = named.region;
    block.pin = PhotoLocation{.photo = photoID, .location = pinned};
    block.namedBy = DerivedPlaceNames::settlement(metadata);
    return block;
}

QString MetadataSummary::allTagsTitle(const QList<MetadataItem> &items)
{
    return QStringLiteral("Все метаданные файла · ") + QString::number(items.size());
}

QList<MetadataItem> MetadataSummary::matchingTags(const QList<MetadataItem> &items, const QString &search)
{
    if (search.isEmpty())
        return items;
    QList<MetadataItem> found;
    for (const MetadataItem &item : items)
        if (item.key.contains(search, Qt::CaseInsensitive) ||
            item.value.contains(search, Qt::CaseInsensitive))
            found.append(item);
    return found;
}
