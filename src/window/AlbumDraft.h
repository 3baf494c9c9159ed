#pragma once

#include "model/Album.h"

#include <QSet>
#include <QStringList>
#include <QUuid>
#include <optional>

// What opens the photo-album editor: the album to edit (none: a new album, or the choice of an
// existing one) and the photos to add. Every draft is a new sheet, so it gets its own identity.
struct AlbumDraft
{
    QUuid id = QUuid::createUuid();
    std::optional<Album> album = {};
    QStringList photoIDs = {};

    static AlbumDraft make(std::optional<Album> album, QStringList photoIDs)
    {
        AlbumDraft draft;
        draft.album = std::move(album);
        draft.photoIDs = std::move(photoIDs);
        return draft;
    }

    // The draft that puts the ticked photos into a new or an existing album; with none ticked, the
    // one that creates an empty album.
    static AlbumDraft ofChecked(const QSet<QString> &checked)
    {
        return make(std::nullopt, QStringList(checked.cbegin(), checked.cend()));
    }
};
