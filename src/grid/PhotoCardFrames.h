#pragma once

#include "grid/PhotoGridLayout.h"
#include "model/Photo.h"
#include "model/ViewRect.h"

#include <QHash>
#include <QList>
#include <QString>

// The frames of a laid-out grid's cards under their photos' ids, computed from the layout when asked:
// a new photo list costs no table of every card, and a band costs only the rows it spans. It refers to
// the layout and the list it was made for and must not outlive them.
class PhotoCardFrames
{
public:
    PhotoCardFrames() = default;
    // `photos` in the order the layout was made for.
    PhotoCardFrames(const PhotoGridLayout &layout, const QList<Photo> &photos);

    bool anyContains(ViewPoint point) const;
    // The frames that share an area with `band`.
    QHash<QString, ViewRect> meeting(const ViewRect &band) const;
    bool contains(const QString &id) const;

private:
    const PhotoGridLayout *m_layout = nullptr;
    const QList<Photo> *m_photos = nullptr;
    qsizetype m_count = 0;
};
