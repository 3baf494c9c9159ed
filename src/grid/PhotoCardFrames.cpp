/*
 * Answers hit tests and band queries by asking the grid layout for card indexes and turning them
 * into photo ids through the list. A default-made object has neither source and answers false or
 * with an empty hash.
 */
#include "grid/PhotoCardFrames.h"

#include <algorithm>

// Takes the smaller count so that an index below m_count is valid in both: 10 laid-out cards and 8
// photos give 8.
PhotoCardFrames::PhotoCardFrames(const PhotoGridLayout &layout, const QList<Photo> &photos)
    : m_layout(&layout), m_photos(&photos), m_count(std::min(layout.count(), photos.size()))
{
}

bool PhotoCardFrames::anyContains(ViewPoint point) const
{
    if (!m_layout)
        return false;
    const std::optional<qsizetype> card = m_layout->cardAt(point);
    return card && *card < m_count;
}

QHash<QString, ViewRect> PhotoCardFrames::meeting(const ViewRect &band) const
{
    QHash<QString, ViewRect> frames;
    if (!m_layout)
        return frames;
    const auto [first, end] = m_layout->cardsBetween(band.y, band.y + band.height);
    for (qsizetype i = first; i < std::min(end, m_count); ++i) {
        const ViewRect frame = m_layout->cardFrame(i);
        // Cards in the spanned rows may still lie beside the band.
        if (frame.intersects(band))
            frames.insert((*m_photos)[i].id, frame);
    }
    return frames;
}

bool PhotoCardFrames::contains(const QString &id) const
{
    if (!m_photos)
        return false;
    return std::any_of(m_photos->cbegin(), m_photos->cbegin() + m_count,
                       [&](const Photo &photo) { return photo.id == id; });
}
