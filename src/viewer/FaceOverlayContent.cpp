/*
 * Takes a snapshot of the preview model and works out what the overlay draws. A first pass makes a
 * box for each face with a non-empty rectangle, a second finds the active face and places its
 * pill, and the hand-drawn box comes last. Nothing is kept between calls, so a change in the model
 * shows only in a new snapshot.
 */
#include "viewer/FaceOverlayContent.h"

#include "model/CanonicalText.h"
#include "model/FaceLayout.h"
#include "viewer/PhotoPreviewModel.h"

namespace {

bool is(const std::optional<QString> &id, const Face &face)
{
    return id && CanonicalText::equal(*id, face.id);
}

} // namespace

FaceOverlayContent FaceOverlayContent::of(const PhotoPreviewModel &model)
{
    FaceOverlayContent content;
    const bool busy = model.busy();
    const bool drawing = model.drawingFace();
    const auto active = model.activeFaceID();
    const ViewSize viewport = model.viewportSize();
    const ViewRect bounds{0, 0, viewport.width, viewport.height};
    const QList<Face> faces = model.photoFaces();
    for (qsizetype i = 0; i < faces.size(); ++i) {
        const Face &face = faces[i];
        const ViewRect rect = model.faceRect(face);
        if (rect.isEmpty())
            continue;
        Box box{.face = face, .rect = rect};
        const bool focused = is(model.focusedFaceID(), face);
        if (is(active, face) || focused) {
            // Focus gives cyan by itself, while hover turns only the active face cyan; an active
            // face with neither is orange, and the rest keep no outline.
            box.outline = is(model.hoveredFaceID(), face) || focused ? Outline::cyan : Outline::orange;
        }
        box.enabled = !busy && !drawing;
        box.reachable = rect.intersects(bounds);
        // The number is the place in the full list: if the second of three faces has no rectangle,
        // the boxes are still announced as 1 and 3.
        box.accessibleName = QStringLiteral("Изменить имя лица ") + QString::number(i + 1) +
                             QStringLiteral(": ") + model.name(face);
        content.boxes.append(box);
    }

    const ViewRect area = model.overlayArea();
    if (active && !drawing && area.standardHeight() >= minimumPillAreaHeight &&
        area.standardWidth() >= minimumPillAreaWidth) {
        for (const Face &face : faces) {
            if (!is(active, face))
                continue;
            const ViewRect rect = model.faceRect(face);
            if (rect.isEmpty())
                break;
            const bool suggested = face.suggestedPerson.has_value();
            // labelRect() gets the face relative to the overlay area, so the area's offset is
            // taken off here and put back below: with area.x 50, a face at 120 goes in as 70, and
            // a label at 60 comes out at 110.
            const ViewRect local{rect.x - area.x, rect.y - area.y, rect.width, rect.height};
            const ViewRect pill = FaceLayout::labelRect(local, {area.width, area.height}, suggested);
            content.pill = Pill{
                .face = face,
                .rect = {pill.x + area.x, pill.y + area.y, pill.width, pill.height},
                .text = model.name(face),
                .hovered = is(model.hoveredFaceID(), face),
                .answers = suggested && face.confirmed == 0 && face.ignored == 0,
                .answersEnabled = model.canAnswer(face),
                .enabled = !busy,
            };
            break;
        }
    }
    if (const auto &box = model.manualSelection())
        content.manualBox = FaceLayout::faceRect(*box, model.zoomedRect());
    return content;
}
