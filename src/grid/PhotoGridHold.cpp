/*
 * Decides whether a new photo list may replace the shown one at once, and where the view is
 * scrolled when it does. mayShowNow() weighs the pointer, the mouse button and the photos in view;
 * it uses the position from anchoredTop() to predict what would then lie under the pointer. No
 * state is kept between calls.
 */
#include "grid/PhotoGridHold.h"

#include "grid/PhotoGridAnchor.h"

#include <QSet>
#include <algorithm>
#include <cmath>

bool PhotoGridHold::mayShowNow(const Shown &shown, const Next &next, std::optional<ViewPoint> pointer,
                               const std::optional<QString> &aimed, bool buttonDown)
{
    return mayShowNow(shown, next, pointer, aimed, buttonDown,
                      [&] { return takesAwayAPhotoInView(shown, next.photos); });
}

// The check for vanishing photos comes in as a callable, so its scan of the new list runs only
// when the pointer or the button gives a reason to wait.
bool PhotoGridHold::mayShowNow(const Shown &shown, const Next &next, std::optional<ViewPoint> pointer,
                               const std::optional<QString> &aimed, bool buttonDown,
                               const std::function<bool()> &takesAwayAPhotoInView)
{
    std::optional<qsizetype> pointed =
        pointer && shown.visible.contains(*pointer) ? shown.layout.cardAt(*pointer) : std::nullopt;
    // A card under the pointer counts only if it is also the aimed photo.
    if (pointed && (*pointed >= shown.photos.size() || shown.photos[*pointed].id != aimed))
        pointed.reset();
    if (!pointed && !buttonDown)
        return true;
    // Tested before the button, so a list that removes a photo in view is shown even during a
    // press.
    if (takesAwayAPhotoInView())
        return true;
    if (buttonDown || !pointed)
        return false;
    const double top = anchoredTop(shown, next, pointer);
    // Same spot on screen after the swap: pointer y 1250 in a view at 1000, with a new top of
    // 1300, gives 1550.
    const ViewPoint moved{pointer->x, pointer->y - shown.visible.y + top};
    const std::optional<qsizetype> after = next.layout.cardAt(moved);
    return after && *after < next.photos.size() && next.photos[*after].id == shown.photos[*pointed].id;
}

double PhotoGridHold::anchoredTop(const Shown &shown, const Next &next, std::optional<ViewPoint> pointer)
{
    // A grid at its top stays there: an add's newest photos sort in at the top, and a grid scrolled to
    // follow the photo it started with would leave the user looking down the list.
    if (shown.visible.y <= 0)
        return 0;
    double top = shown.visible.y;
    if (const std::optional<PhotoGridAnchor> anchor =
            PhotoGridAnchor::find(shown.layout, shown.photos, shown.visible, pointer))
        top = anchor->visibleTop(next.layout, next.photos).value_or(top);
    // As the scroll bar takes it: a whole pixel within the new content.
    const double bottom = std::max(0.0, std::ceil(next.layout.contentHeight()) - shown.visible.height);
    return std::clamp(std::round(top), 0.0, bottom);
}

bool PhotoGridHold::takesAwayAPhotoInView(const Shown &shown, const QList<Photo> &next)
{
    const double bottom = shown.visible.y + shown.visible.height;
    const auto [first, end] = shown.layout.cardsBetween(shown.visible.y, bottom);
    QSet<QString> inView;
    for (qsizetype i = first; i < std::min(end, shown.photos.size()); ++i)
        inView.insert(shown.photos[i].id);
    // Ids are struck off as the new list turns them up, and the scan stops once none is left. With
    // no photo in view the answer is false.
    for (const Photo &photo : next)
        if (inView.remove(photo.id) && inView.isEmpty())
            return false;
    return !inView.isEmpty();
}
