/*
 * Adds the shooting place to the inspector column: the choice of coordinate source where there is
 * one, the coordinates and a small map. Every call of add makes new widgets, so the chosen source,
 * the map style and the viewport live in this object and are put back each time. A choice is
 * stored before `rebuild` is called, so the next build can read it.
 */
#include "details/InspectorPlaceSection.h"

#include "details/InspectorLabels.h"
#include "details/MetadataSummary.h"
#include "kit/SegmentedChoice.h"
#include "map/ShootingMap.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// The map style is left alone, so it carries over.
void InspectorPlaceSection::reset()
{
    m_locationSource = QStringLiteral("exif");
    m_mapViewport.reset();
}

void InspectorPlaceSection::add(QVBoxLayout &column, QWidget *parent, const FileMetadata &metadata,
                                const QString &photoID, const std::function<void()> &rebuild)
{
    const std::optional<MetadataPlaceBlock> block =
        MetadataSummary::placeBlock(metadata, m_locationSource, photoID);
    if (!block)
        return;
    if (block->sourceChoice) {
        auto *source = new SegmentedChoice(
            QStringLiteral("Источник координат"),
            {{block->exifTitle, QStringLiteral("exif")}, {block->xmpTitle, QStringLiteral("xmp")}}, parent);
        // Set before the signal is connected, so putting the stored choice back cannot start
        // another rebuild.
        source->setValue(m_locationSource);
        QObject::connect(source, &SegmentedChoice::chosen, source, [this, rebuild](const QString &value) {
            m_locationSource = value;
            rebuild();
        });
        column.addWidget(source);
    }
    auto *line = new QHBoxLayout;
    QLabel *coordinates = InspectorLabels::text(block->coordinates, parent, true, 11);
    coordinates->setObjectName(QStringLiteral("placeCoordinates"));
    // Two numbers read as one: a wrapping label would break them at the comma.
    coordinates->setWordWrap(false);
    line->addWidget(coordinates);
    if (!block->note.isEmpty())
        line->addWidget(InspectorLabels::text(block->note, parent, true, 11));
    line->addStretch(1);
    column.addLayout(line);
    SegmentedChoice *style = SegmentedChoice::mapStyle(parent);
    style->setValue(m_mapStyle);
    QObject::connect(style, &SegmentedChoice::chosen, style, [this, rebuild](const QString &value) {
        m_mapStyle = value;
        rebuild();
    });
    column.addWidget(style);
    auto *map = new ShootingMap(true, parent);
    map->setObjectName(QStringLiteral("placeMap"));
    map->setFixedHeight(150);
    map->setStyle(m_mapStyle);
    map->setPlaces({block->pin});
    map->setNamingSettlement(block->namedBy);
    // The kept viewport is used only while the map shows the same points; for other points it
    // would look at the wrong place.
    if (m_mapViewport && PlacePins::samePoints(m_mapPlaces, map->pinned().places))
        map->keepViewport(*m_mapViewport);
    // Connected after the map is set up, so only later moves are recorded. The places are stored
    // with the viewport for the comparison above.
    QObject::connect(map, &MapCanvas::moved, map, [this, map] {
        m_mapPlaces = map->pinned().places;
        m_mapViewport = map->viewport();
    });
    column.addWidget(map);
}
