#pragma once

#include <QString>
#include <optional>

// One catalogued photo file.
struct Photo
{
    QString id = {};
    // Id of the Root holding the file.
    QString root = {};
    // Path inside the folder; its last component is the file name lists show and sort by.
    QString rel = {};
    // Changes whenever the backend finds the file changed; cached thumbnails are dropped on it.
    QString stamp = {};
    QString thumb = {};
    QString date = {};
    QString path = {};
    qint64 width = 0;
    qint64 height = 0;
    std::optional<bool> needsReview = {};
    std::optional<QString> reason = {};
    // A four-digit year, or a date starting "YYYY-MM-DD".
    std::optional<QString> shotDate = {};
    std::optional<QString> searchText = {};

    // Field by field in declaration order, texts by canonical equivalence, stopping at the first
    // difference; an absent optional differs from every present value.
    friend bool operator==(const Photo &a, const Photo &b);
};
