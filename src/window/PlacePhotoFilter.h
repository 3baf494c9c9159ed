#pragma once

#include <QSet>
#include <QString>

// The place chosen on the places map: the photos taken there and the place's display text.
struct PlacePhotoFilter
{
    QSet<QString> ids = {};
    QString title = {};

    friend bool operator==(const PlacePhotoFilter &, const PlacePhotoFilter &) = default;
};
