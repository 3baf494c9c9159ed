/*
 * Picks a face from plain geometry, once for a walk by keys and once for the pointer. Both turn
 * face boxes into view rectangles with `FaceLayout` and leave the final choice to a shared rule.
 */
#include "viewer/PreviewFaceTargets.h"

#include "model/CanonicalText.h"
#include "model/FaceLayout.h"
#include "viewer/PreviewKeyRules.h"

std::optional<Face> PreviewFaceTargets::walked(const QList<Face> &faces, const ViewRect &fit,
                                               const std::optional<QString> &current, int step)
{
    QList<Face> candidates;
    for (const Face &face : faces)
        if (!FaceLayout::faceRect(face.box, fit).isEmpty())
            candidates.append(face);
    if (candidates.isEmpty())
        return std::nullopt;
    // Stays -1 when there is no current face or it has no visible rectangle, so the walk starts at
    // an end of the list.
    qsizetype position = -1;
    for (qsizetype i = 0; current && i < candidates.size(); ++i)
        if (CanonicalText::equal(candidates[i].id, *current))
            position = i;
    return candidates[PreviewKeyRules::walked(candidates.size(), position, step)];
}

std::optional<QString> PreviewFaceTargets::hovered(const QList<Face> &faces, const ViewRect &zoomed,
                                                   const ViewRect &area, ViewPoint point,
                                                   const std::optional<QString> &current)
{
    QList<FaceRegion> regions;
    bool suggested = false;
    for (const Face &face : faces) {
        const ViewRect rect = FaceLayout::faceRect(face.box, zoomed);
        // Regions and pointer are both shifted to the area's origin: with the area at x 100, a
        // face at x 130 becomes 30.
        regions.append({face.id, {rect.x - area.x, rect.y - area.y, rect.width, rect.height}});
        if (current && CanonicalText::equal(*current, face.id) && !suggested)
            suggested = face.suggestedPerson.has_value();
    }
    return FaceLayout::hoverTarget({point.x - area.x, point.y - area.y}, regions, current,
                                   {area.width, area.height}, suggested);
}
