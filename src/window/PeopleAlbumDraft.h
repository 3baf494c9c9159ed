#pragma once

#include "model/PeopleAlbum.h"

#include <QStringList>
#include <QUuid>
#include <optional>

// What opens the people-album editor: the album (none: a new one) and the people to put in it.
struct PeopleAlbumDraft
{
    QUuid id = QUuid::createUuid();
    std::optional<PeopleAlbum> album = {};
    QStringList people = {};
};
