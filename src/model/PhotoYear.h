#pragma once

#include <QString>
#include <optional>

// The year a photo is grouped under in the strip of shooting years.
class PhotoYear
{
public:
    // The key of photos without a usable year.
    static QString undated();

    // The first four characters of the date when they read as a year from 1 to 9999, else undated().
    static QString key(const std::optional<QString> &shotDate);
};
