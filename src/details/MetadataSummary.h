#pragma once

#include "model/FileMetadata.h"
#include "model/MetadataItem.h"
#include "model/NamedSettlement.h"
#include "model/PhotoLocation.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A file's raw tags by key; of a key given twice the first value counts.
class MetadataTagTable
{
public:
    explicit MetadataTagTable(const std::optional<QList<MetadataItem>> &items);

    // The first usable value of the keys, in order: empty values and empty JSON lists are passed
    // over, a JSON list of texts is joined with ", ". Empty when no key gives one.
    QString tag(const QStringList &keys) const;

private:
    QHash<QString, QString> m_values;
};

// One labelled line of the inspector: "label: value", "—" for an empty value.
struct MetadataSummaryRow
{
    QString label;
    QString value;

    QString text() const;
    friend bool operator==(const MetadataSummaryRow &, const MetadataSummaryRow &) = default;
};

// The place block of the inspector: which file place it shows and how.
struct MetadataPlaceBlock
{
    // Both an EXIF and an XMP point: the source choice is offered with these titles.
    bool sourceChoice = false;
    QString exifTitle = {};
    QString xmpTitle = {};
    // "%.6f, %.6f", latitude first.
    QString coordinates = {};
    // "Вручную", "Приблизительно" or empty.
    QString note = {};
    // The one pin of the small map.
    PhotoLocation pin = {};
    // The settlement that named the pin's place from its point; none where the file holds the names.
    std::optional<NamedSettlement> namedBy = {};
};

namespace MetadataSummary {

QString camera(const MetadataTagTable &tags);
QString shootingParameters(const MetadataTagTable &tags);
// 0.008 reads "1/125"; anything that is not close to a whole fraction of a second stays as it came.
QString shortExposure(const QString &exposure);
QList<MetadataSummaryRow> rows(const FileMetadata &metadata, const MetadataTagTable &tags);

// Nothing when the metadata has no effective place, or the place shown for `source` ("exif" or
// "xmp") has no valid coordinate. A chosen file place without a point gives way to the other file
// place when that one has a point.
std::optional<MetadataPlaceBlock> placeBlock(const FileMetadata &metadata, const QString &source,
                                             const QString &photoID);

QString allTagsTitle(const QList<MetadataItem> &items);
// The items whose key or value holds the search text in any letter case; all of them for an empty one.
QList<MetadataItem> matchingTags(const QList<MetadataItem> &items, const QString &search);

} // namespace MetadataSummary
