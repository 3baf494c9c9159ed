#pragma once

#include "model/IdMap.h"
#include "model/IdSet.h"
#include "model/Photo.h"
#include "model/PhotoLocation.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

// What a search looks through for each photo: its file path, the backend's search text and its place,
// joined by line feeds and in search normal form. All texts are laid end to end, so one matcher pass
// finds every photo that holds a fragment.
//
// Built from a photo list and its places and, optionally, the texts of the catalog before: an equal
// photo list with the same place texts takes the old texts over, and the same place texts alone are
// not joined again. A value: copies share their texts.
class PhotoSearchTexts
{
public:
    PhotoSearchTexts() = default;
    // `samePhotos`: `previous` was made of a photo list equal to `photos`.
    PhotoSearchTexts(const QList<Photo> &photos, const std::optional<QList<PhotoLocation>> &locations,
                     const PhotoSearchTexts *previous = nullptr, bool samePhotos = false);
    // `photos` is the list `previous` was made of with the photos at `changedPlaces` (ascending) changed
    // in place, each id unique and where it was: only their texts are made anew, when the place texts
    // are the same.
    PhotoSearchTexts(const QList<Photo> &photos, const std::optional<QList<PhotoLocation>> &locations,
                     const PhotoSearchTexts &previous, const std::vector<qsizetype> &changedPlaces);

    // Photo id to its text; of a repeated id the last photo's. Made on each call from the laid-out
    // texts, which are all the texts kept: for a look at a few texts, not for every search.
    IdMap<QString> byPhoto() const;
    // The ids of the photos whose text holds `needle` (in search normal form).
    IdSet photosMatching(const QString &needle) const;
    // The places in the photo list of the photos whose text holds `needle`, ascending. Valid only while
    // every id stands for one photo.
    std::vector<qsizetype> placesMatching(const QString &needle) const;

private:
    void joinPlaceTexts(const std::optional<QList<PhotoLocation>> &locations,
                        const PhotoSearchTexts *previous);
    void layOut(const QList<Photo> &photos);
    QString textOf(const Photo &photo, QString &joined) const;
    template <typename Found> void forEachTextMatching(const QString &needle, Found found) const;

    // What the next build compares against: the location list, and photo id to its place texts joined
    // by line feeds.
    std::optional<QList<PhotoLocation>> m_locations;
    IdMap<QString> m_placeTexts;
    // Every text followed by a NUL; text i starts at m_starts[i] and belongs to the photo m_ids[i]. A
    // final entry marks the end.
    QString m_texts;
    QList<qsizetype> m_starts;
    QList<QString> m_ids;
};
