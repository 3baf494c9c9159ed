#pragma once

#include "model/GeoCoordinate.h"

#include <QString>

// A settlement of the gazetteer by its name and centre as the gazetteer holds them: enough for a map
// to find that very settlement among those bearing the same name.
struct NamedSettlement
{
    QString name = {};
    double latitude = 0;
    double longitude = 0;

    GeoCoordinate centre() const { return {latitude, longitude}; }
};
