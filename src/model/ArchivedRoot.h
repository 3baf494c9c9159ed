#pragma once

#include <QString>

// A folder taken out of the program whose photos the catalog still keeps.
struct ArchivedRoot
{
    QString id = {};
    QString path = {};
    // Number of photos kept for it.
    qint64 photos = 0;
};
