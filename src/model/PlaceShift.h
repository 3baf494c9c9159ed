#pragma once

#include "model/FaceListChange.h"

#include <QList>
#include <vector>

// Where the faces of an old face list stand in the new one after a change: a face kept moves up by
// the faces taken out before it; a face taken out or changed has no place. Tables that hold places
// follow the faces with it.
class PlaceShift
{
public:
    PlaceShift(const FaceListChange &change, qsizetype oldCount);

    // Whether the face at this old place is in the new list unchanged.
    bool keeps(qsizetype old) const { return m_after[size_t(old)] >= 0; }
    // The new place of a kept face.
    qsizetype moved(qsizetype old) const { return m_stand ? old : m_after[size_t(old)]; }
    // Whether every kept face stands where it stood (nothing was taken out before one kept).
    bool stands() const { return m_stand; }

    // Old places of kept faces moved to their new places. A list none of whose places moves is
    // left as it is, still shared with the old table.
    void move(QList<qsizetype> &places) const;
    // The places a group has after the change, in list order: the kept faces of its old places, where
    // they now stand, and the faces that come in (places in the new list). Either may be null.
    QList<qsizetype> regrouped(const QList<qsizetype> *old, const QList<qsizetype> *incoming) const;

private:
    std::vector<qsizetype> m_after;
    bool m_stand;
};
