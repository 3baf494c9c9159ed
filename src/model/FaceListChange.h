#pragma once

#include "model/Face.h"

#include <QList>
#include <optional>
#include <utility>
#include <vector>

// How a face list differs from the one before it, in a shape the face tables of the old list can be
// patched for: old places taken out, the (old, new) places of faces changed where they stand (same
// id; what a whole new catalog after a face command carries), and where the faces added at the end
// begin (what a merged decision leaves).
struct FaceListChange
{
    std::vector<qsizetype> removed;
    std::vector<std::pair<qsizetype, qsizetype>> replaced;
    qsizetype appendedFrom = 0;

    // The change from `before` to `after`; nothing when the lists differ otherwise, or in more faces
    // than a patch takes on.
    static std::optional<FaceListChange> between(const QList<Face> &before, const QList<Face> &after);
};
