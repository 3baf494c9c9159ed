#pragma once

#include <QString>

// The order of a photo list as two flags, and what the two sort buttons do to them and show.
struct PhotoSort
{
    bool byDate = false;
    bool ascending = true;

    friend bool operator==(const PhotoSort &, const PhotoSort &) = default;
};

class PhotoSortRules
{
public:
    // A click on the date button (`date` true) or the file-name button: the other button switches
    // the order and keeps the direction; the chosen one again reverses the direction.
    static PhotoSort choose(PhotoSort sort, bool date);
    // The chosen button's label carries two spaces and an arrow for the direction.
    static QString title(const QString &text, bool date, PhotoSort sort);
};
