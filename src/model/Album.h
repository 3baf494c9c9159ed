#pragma once

#include <QList>
#include <QString>

// A photo album: photo ids in album order.
struct Album
{
    QString id = {};
    QString name = {};
    QList<QString> photos = {};
};
