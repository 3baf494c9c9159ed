/*
 * Compares index ranges rather than positions, so scrolling that brings in no other row asks for
 * nothing new; the range ahead is one viewport height above or below.
 */
#include "grid/PhotoGridLookahead.h"

void PhotoGridLookahead::scrolled(int dy)
{
    // A zero step says nothing about direction, so the last one stands.
    if (dy != 0)
        m_scrollingUp = dy > 0;
}

std::optional<PhotoGridLookahead::Request> PhotoGridLookahead::next(const PhotoGridLayout &layout,
                                                                    const ViewRect &visible, bool again)
{
    const double top = visible.y;
    const double bottom = visible.y + visible.height;
    const Request request{layout.cardsBetween(top, bottom),
                          m_scrollingUp ? layout.cardsBetween(top - visible.height, top)
                                        : layout.cardsBetween(bottom, bottom + visible.height)};
    if (!again && request == m_last)
        return std::nullopt;
    m_last = request;
    return request;
}
