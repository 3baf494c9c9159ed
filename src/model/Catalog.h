#pragma once

#include "model/Album.h"
#include "model/ArchivedRoot.h"
#include "model/Face.h"
#include "model/FolderGroup.h"
#include "model/PeopleAlbum.h"
#include "model/Person.h"
#include "model/Photo.h"
#include "model/PhotoLocation.h"
#include "model/Root.h"

#include <QList>
#include <QString>
#include <optional>

// The whole catalog as the backend sends it. Ids are expected unique within each list; decoding does
// not check that, the index decides what a duplicate means.
struct Catalog
{
    QList<Root> roots = {};
    QList<Photo> photos = {};
    QList<Face> faces = {};
    QList<Person> people = {};
    // The catalog folder the backend works in.
    QString catalog = {};
    // The backend's status text; may be empty.
    QString message = {};
    std::optional<QList<PhotoLocation>> locations = {};
    std::optional<QList<Album>> albums = {};
    std::optional<QList<PeopleAlbum>> peopleAlbums = {};
    std::optional<QList<FolderGroup>> folderGroups = {};
    std::optional<QList<ArchivedRoot>> archivedRoots = {};
    // Photos whose file is gone or whose content changed.
    std::optional<QList<Photo>> missingPhotos = {};
    // Missing photos whose deletion the user confirmed.
    std::optional<QList<Photo>> acknowledgedMissingPhotos = {};

    // The catalog before the backend has sent one: empty lists and texts, every optional list absent.
    static Catalog empty() { return {}; }
};
