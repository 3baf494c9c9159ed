#pragma once

#include "model/Face.h"
#include "model/ViewRect.h"

#include <QList>
#include <QString>
#include <optional>

// Which face of the shown photo the viewer's face walk and its pointer reach, from the faces listed
// and where the photo is drawn. Plain functions of their arguments, so every case is a row of a table.
namespace PreviewFaceTargets {

// The face an Option-arrow walk of `step` reaches from `current`, among the faces that show on the
// photo as fitted into the area (`fit`): one magnified out of sight is still reached. Nothing when the
// fitted photo shows no face.
std::optional<Face> walked(const QList<Face> &faces, const ViewRect &fit,
                           const std::optional<QString> &current, int step);

// The face the pointer at `point` of the photo area marks, with the photo drawn on `zoomed` and the
// labels kept within `area`; `current` is the face it marks now, whose label holds the pointer too.
std::optional<QString> hovered(const QList<Face> &faces, const ViewRect &zoomed, const ViewRect &area,
                               ViewPoint point, const std::optional<QString> &current);

} // namespace PreviewFaceTargets
