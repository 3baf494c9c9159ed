/*
 * Builds a table from each old place to the new one and carries lists of places across through it.
 * The constructor does all the counting; move() and regrouped() only look places up. A removed or
 * replaced face is marked -1.
 */
#include "model/PlaceShift.h"

#include <algorithm>

PlaceShift::PlaceShift(const FaceListChange &change, qsizetype oldCount)
    : m_after(size_t(oldCount)),
      m_stand(change.removed.empty() || change.removed.front() >= change.appendedFrom)
{
    std::vector<bool> left(size_t(oldCount), false);
    for (const qsizetype i : change.removed)
        left[size_t(i)] = true;
    qsizetype takenOut = 0;
    // With five faces and places 1 and 3 removed, the table reads 0, -1, 1, -1, 2.
    for (qsizetype i = 0; i < oldCount; ++i) {
        m_after[size_t(i)] = left[size_t(i)] ? -1 : i - takenOut;
        takenOut += left[size_t(i)] ? 1 : 0;
    }
    // A replaced face loses its place but still fills its slot, so later faces don't move up for
    // it.
    for (const auto &[oldPlace, newPlace] : change.replaced)
        m_after[size_t(oldPlace)] = -1;
}

// The places must be those of kept faces: once anything shifts, others would turn into -1.
void PlaceShift::move(QList<qsizetype> &places) const
{
    if (m_stand)
        return;
    // Read first: writing would detach a list shared with the old table.
    const QList<qsizetype> &read = std::as_const(places);
    if (std::none_of(read.cbegin(), read.cend(), [&](qsizetype place) { return moved(place) != place; }))
        return;
    for (qsizetype &place : places)
        place = moved(place);
}

QList<qsizetype> PlaceShift::regrouped(const QList<qsizetype> *old, const QList<qsizetype> *incoming) const
{
    QList<qsizetype> places;
    if (old) {
        for (const qsizetype place : *old) {
            if (keeps(place))
                places.append(moved(place));
        }
    }
    if (incoming)
        places.append(*incoming);
    std::sort(places.begin(), places.end());
    return places;
}
