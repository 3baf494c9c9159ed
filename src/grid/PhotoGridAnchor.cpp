/*
 * Records photos by id with their distance from the top of the view, and turns that record into a
 * scroll position for another layout. find() stores them in order of preference, and visibleTop()
 * stops at the first one it can find again. Both limit indexes to the shorter of layout and list,
 * as the two may differ in length.
 */
#include "grid/PhotoGridAnchor.h"

#include <algorithm>

std::optional<PhotoGridAnchor> PhotoGridAnchor::find(const PhotoGridLayout &layout,
                                                     const QList<Photo> &photos, const ViewRect &visible,
                                                     std::optional<ViewPoint> pointer)
{
    const qsizetype count = std::min(layout.count(), photos.size());
    QList<Card> cards;
    const auto add = [&](qsizetype index) {
        cards.append({photos[index].id, index, layout.cardFrame(index).y - visible.y});
    };
    std::optional<qsizetype> pointed;
    if (pointer && visible.contains(*pointer))
        pointed = layout.cardAt(*pointer);
    if (pointed && *pointed < count)
        add(*pointed);
    const double bottom = visible.y + visible.height;
    const auto [first, end] = layout.cardsBetween(visible.y, bottom);
    for (qsizetype i = first; i < std::min(end, count); ++i) {
        const ViewRect frame = layout.cardFrame(i);
        // Skips the pointed card, which is already first, and cards that merely touch an edge of
        // the view.
        if (i != pointed && frame.y + frame.height > visible.y && frame.y < bottom)
            add(i);
    }
    if (cards.isEmpty())
        return std::nullopt;
    return PhotoGridAnchor(std::move(cards));
}

std::optional<double> PhotoGridAnchor::visibleTop(const PhotoGridLayout &layout,
                                                  const QList<Photo> &photos) const
{
    const qsizetype count = std::min(layout.count(), photos.size());
    for (const Card &card : m_cards) {
        // Outwards from where it stood, nearer places first.
        const qsizetype reach = std::max(card.index + 1, count - card.index);
        for (qsizetype distance = 0; distance < reach; ++distance) {
            for (const qsizetype index : {card.index - distance, card.index + distance}) {
                if (index >= 0 && index < count && photos[index].id == card.id)
                    return layout.cardFrame(index).y - card.offset;
            }
        }
    }
    return std::nullopt;
}
