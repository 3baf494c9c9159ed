#pragma once

#include <QString>

// The country, city and region a settlement of the gazetteer gives a place: the names the backend
// gives a point that a file holds without names of its own.
struct SettlementNames
{
    QString country = {};
    QString city = {};
    QString region = {};
};
