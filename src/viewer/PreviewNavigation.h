#pragma once

#include "model/Photo.h"
#include "model/PhotoTable.h"

#include <QList>
#include <QString>
#include <optional>

// The photo a viewer shows among the list it steps through: the one it was opened on until a step
// chooses another. The catalog's record of it comes first, so a renamed or changed photo shows as it
// is now; else the list's, else the photo it was opened on. Steps never wrap, and a photo missing from
// the list steps nowhere.
class PreviewNavigation
{
public:
    PreviewNavigation(Photo originalPhoto, QList<Photo> photos);

    const std::optional<QString> &currentPhotoID() const { return m_currentPhotoID; }
    Photo photo(const PhotoTable &catalog) const;
    bool canMove(int step, const PhotoTable &catalog) const;
    // Makes the photo `step` places away the current one and answers it; nothing at either end.
    std::optional<Photo> move(int step, const PhotoTable &catalog);

private:
    qsizetype position(const PhotoTable &catalog) const;

    Photo m_originalPhoto;
    QList<Photo> m_photos;
    std::optional<QString> m_currentPhotoID;
};
