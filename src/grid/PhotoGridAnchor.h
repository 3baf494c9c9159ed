#pragma once

#include "grid/PhotoGridLayout.h"
#include "model/Photo.h"
#include "model/ViewRect.h"

#include <QList>
#include <QString>
#include <optional>

// The photos the user is looking at in the scrolled grid and how far below the top of the view their
// cards stand, so that a new catalog that sorts photos in before them (an add sending what it has saved
// while it runs) leaves them where they were on screen rather than the scroll offset, which would now
// show other photos. The photo under the pointer comes first, then the cards in view from the top;
// the first of them the new list still holds keeps its place.
class PhotoGridAnchor
{
public:
    // None when no card is in view. `pointer` is in the content's coordinates.
    static std::optional<PhotoGridAnchor> find(const PhotoGridLayout &layout, const QList<Photo> &photos,
                                               const ViewRect &visible, std::optional<ViewPoint> pointer);

    // The top of the view that shows the first photo the new list still holds as far below it as
    // before, in `layout` of `photos`; none when the list holds none of them.
    std::optional<double> visibleTop(const PhotoGridLayout &layout, const QList<Photo> &photos) const;

private:
    struct Card
    {
        QString id;
        // Where the photo stood: most catalogs move it a little, so the search starts there.
        qsizetype index;
        double offset;
    };
    explicit PhotoGridAnchor(QList<Card> cards) : m_cards(std::move(cards)) {}

    QList<Card> m_cards;
};
