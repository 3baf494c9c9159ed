#pragma once

#include "grid/PhotoGridLayout.h"
#include "model/ViewRect.h"

#include <QtGlobal>
#include <optional>
#include <utility>

// Which cards' thumbnails the grid asks the image cache for: those in view, then one screenful beyond
// the viewport in the direction it last scrolled. A request is made again only when those cards
// change, unless the caller says the cards' pictures may be other now.
class PhotoGridLookahead
{
public:
    // Index ranges [first, end) of the layout's cards.
    struct Request
    {
        std::pair<qsizetype, qsizetype> shown;
        std::pair<qsizetype, qsizetype> ahead;
        bool operator==(const Request &) const = default;
    };

    // The content scrolled by `dy` pixels (Qt's sign: positive moves the content down, so the view up).
    void scrolled(int dy);
    // The cards to ask for when `visible` (content coordinates) of `layout` is on show; nothing when
    // they are those of the last request and not `again`.
    std::optional<Request> next(const PhotoGridLayout &layout, const ViewRect &visible, bool again);
    // Nothing is on show: the next request is made whatever it holds.
    void forget() { m_last.reset(); }

private:
    std::optional<Request> m_last;
    bool m_scrollingUp = false;
};
