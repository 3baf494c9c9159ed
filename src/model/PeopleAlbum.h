#pragma once

#include <QList>
#include <QString>

// A people album: person ids in album order.
struct PeopleAlbum
{
    QString id = {};
    QString name = {};
    QList<QString> people = {};
};
