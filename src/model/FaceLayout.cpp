/*
 * Converts between image fractions and view coordinates and decides which face the pointer
 * selects, keeping no state between calls. A photo is first fitted into the canvas; that rectangle
 * then places stored boxes on screen, and a drag goes the other way, from view coordinates back to
 * fractions. Hovering works on the placed rectangles and relies on the caller to pass in the face
 * whose label is shown.
 */
#include "model/FaceLayout.h"

#include "model/CanonicalText.h"

#include <algorithm>
#include <cmath>

namespace {

bool positive(double v)
{
    return v > 0; // false for NaN as well
}

bool finite(ViewPoint p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

ViewRect FaceLayout::imageRect(double width, double height, ViewSize canvas)
{
    if (!positive(width) || !positive(height) || !positive(canvas.width) || !positive(canvas.height))
        return ViewRect::zero();
    const double byHeight = canvas.height / height;
    const double byWidth = canvas.width / width;
    // The smaller scale lets both sides fit: 4000 by 3000 in an 800 by 800 canvas gives 0.267 by
    // height and 0.2 by width, so the image becomes 800 by 600 at (0, 100).
    const double scale = byHeight < byWidth ? byHeight : byWidth;
    const double fittedWidth = width * scale;
    const double fittedHeight = height * scale;
    return {(canvas.width - fittedWidth) * 0.5, (canvas.height - fittedHeight) * 0.5, fittedWidth,
            fittedHeight};
}

ViewRect FaceLayout::faceRect(const QList<double> &box, const ViewRect &image)
{
    if (box.size() != 4 || !std::all_of(box.begin(), box.end(), [](double v) { return std::isfinite(v); }))
        return ViewRect::zero();
    if (image.isEmpty())
        return ViewRect::zero();
    // Clipping happens in fractions, before scaling: a box with x 0.9 and width 0.2 keeps a width
    // of 0.1.
    const ViewRect r = ViewRect{box[0], box[1], box[2], box[3]}.intersected(ViewRect{0, 0, 1, 1});
    if (r.isNull() || !positive(r.width) || !positive(r.height))
        return ViewRect::zero();
    const double imageWidth = image.standardWidth();
    const double imageHeight = image.standardHeight();
    return {image.minX() + imageWidth * r.x, image.minY() + imageHeight * r.y, r.width * imageWidth,
            r.height * imageHeight};
}

ViewRect FaceLayout::selectionRect(ViewPoint from, ViewPoint to, const ViewRect &image)
{
    if (!finite(from) || !finite(to))
        return ViewRect::zero();
    // Only the start must lie on the image; the end may leave it and is clipped below.
    if (!image.contains(from))
        return ViewRect::zero();
    // A drag can run up or left, so each axis takes its smaller coordinate: (50, 80) to (20, 30)
    // gives x 20, y 30, width 30, height 50.
    const ViewRect dragged{std::min(from.x, to.x), std::min(from.y, to.y), std::abs(to.x - from.x),
                           std::abs(to.y - from.y)};
    const ViewRect clipped = dragged.intersected(image);
    return clipped.isNull() ? ViewRect::zero() : clipped;
}

std::optional<QList<double>> FaceLayout::manualBox(ViewPoint from, ViewPoint to, const ViewRect &image)
{
    if (image.isEmpty())
        return std::nullopt;
    const ViewRect r = selectionRect(from, to, image);
    // The limit is in view units, so the same part of a photo can pass in a large view and fail in
    // a small one. A drag refused by selectionRect arrives as the zero rectangle and ends here
    // too.
    if (r.standardWidth() < smallestDrawnFace || r.standardHeight() < smallestDrawnFace)
        return std::nullopt;
    const double imageWidth = image.standardWidth();
    const double imageHeight = image.standardHeight();
    // With the image at (0, 100) sized 800 by 600, a drag from (200, 250) to (400, 400) gives 0.25
    // for all four values.
    return QList<double>{(r.minX() - image.minX()) / imageWidth, (r.minY() - image.minY()) / imageHeight,
                         r.standardWidth() / imageWidth, r.standardHeight() / imageHeight};
}

std::optional<QString> FaceLayout::hoveredFace(ViewPoint point, const QList<FaceRegion> &regions)
{
    const FaceRegion *best = nullptr;
    double bestArea = 0;
    for (const FaceRegion &region : regions) {
        if (region.rect.isEmpty() || !region.rect.contains(point))
            continue;
        const double area = region.rect.standardWidth() * region.rect.standardHeight();
        // Strictly smaller, so the earliest of equal areas stays.
        if (!best || area < bestArea) {
            best = &region;
            bestArea = area;
        }
    }
    if (!best)
        return std::nullopt;
    return best->id;
}

ViewRect FaceLayout::labelRect(const ViewRect &face, ViewSize canvas, bool suggested)
{
    const double nominal = suggested ? suggestedLabelWidth : plainLabelWidth;
    const double width = std::min(canvas.width, nominal);
    const double centred = std::max(0.0, face.midX() - width / 2);
    const double rightLimit = std::max(0.0, canvas.width - width);
    // For a plain label, a face centred at 750 in a canvas 800 wide asks for x 620, but the right
    // limit is 540.
    const double x = std::min(rightLimit, centred);
    // The outer max wins when the canvas is lower than the label, so the top edge stays at 0.
    const double y = std::max(0.0, std::min(canvas.height - labelHeight, face.minY() - labelOffset));
    return {x, y, width, labelHeight};
}

std::optional<QString> FaceLayout::hoverTarget(ViewPoint point, const QList<FaceRegion> &regions,
                                               const std::optional<QString> &current, ViewSize canvas,
                                               bool suggested)
{
    if (!current)
        return hoveredFace(point, regions);
    const auto shown = std::find_if(regions.begin(), regions.end(), [&](const FaceRegion &region) {
        return CanonicalText::equal(region.id, *current);
    });
    ViewRect label;
    if (shown != regions.end()) {
        label = labelRect(shown->rect, canvas, suggested);
        // The label is tested before the faces, so a face lying beneath it cannot take the hover.
        if (label.contains(point))
            return current;
    }
    // Another face under the pointer wins over the strip; only a point on no face gets that far.
    if (auto hovered = hoveredFace(point, regions))
        return hovered;
    if (shown == regions.end())
        return std::nullopt;

    // The strip the pointer crosses on its way from the face up to its label.
    const ViewRect &face = shown->rect;
    const double left = std::max(face.minX(), label.minX());
    const double right = std::min(face.maxX(), label.maxX());
    const double top = std::min(label.maxY(), face.minY());
    // A face from x 100 to 200 with its top at 200 has its plain label's bottom at 198; the strip
    // then runs from 97 to 203 across and from 195 to 203 down.
    const ViewRect strip{left - hoverMargin, top - hoverMargin, std::max(0.0, right - left) + 2 * hoverMargin,
                         std::abs(face.minY() - label.maxY()) + 2 * hoverMargin};
    return strip.contains(point) ? current : std::nullopt;
}
