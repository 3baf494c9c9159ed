#pragma once

#include "model/MapViewport.h"
#include "model/PhotoLocation.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QVBoxLayout;
class QWidget;
struct FileMetadata;

// The place in the inspector's metadata: the choice of coordinate source, the point, the map style
// and the small map. The column is built anew with every refresh; this keeps what the user chose
// across those: the map style for the run, the source and where the map was moved for the photo.
class InspectorPlaceSection
{
public:
    const QString &mapStyle() const { return m_mapStyle; }
    const QString &locationSource() const { return m_locationSource; }
    // A new photo starts the per-photo choices afresh; the map style stays.
    void reset();

    // Adds the place of `metadata` to `column`, nothing when it has none; `rebuild` is called when a
    // choice changes what the column shows.
    void add(QVBoxLayout &column, QWidget *parent, const FileMetadata &metadata, const QString &photoID,
             const std::function<void()> &rebuild);

private:
    QString m_mapStyle = QStringLiteral("map");
    QString m_locationSource = QStringLiteral("exif");
    // Where the user moved the small map, for the pin it was moved around: the map is made anew
    // with every refresh and shows this view again while its pin stays.
    QList<PhotoLocation> m_mapPlaces;
    std::optional<MapViewport> m_mapViewport;
};
