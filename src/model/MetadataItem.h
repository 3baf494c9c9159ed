#pragma once

#include <QString>

// One raw tag of a photo file; identified by its key.
struct MetadataItem
{
    // Group and tag name joined by a colon, such as "IFD0:Make".
    QString key = {};
    QString value = {};

    const QString &id() const { return key; }
};
