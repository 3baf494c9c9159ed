#pragma once

#include "model/Photo.h"

#include <QList>
#include <QString>
#include <QUuid>

// What opens the batch metadata editor: the photos and the section to show ("date", "location",
// "text", or empty for all of them).
struct BatchMetadataDraft
{
    QUuid id = QUuid::createUuid();
    QList<Photo> photos = {};
    QString section = {};
};
