#pragma once

#include "model/Photo.h"

#include <QList>
#include <QUuid>

// What opens the sheet that moves photos to the Trash.
struct DeletePhotosDraft
{
    QUuid id = QUuid::createUuid();
    QList<Photo> photos = {};
};
