#pragma once

#include "model/ViewRect.h"
#include "viewer/PreviewZoomPan.h"

#include <functional>

class PreviewFaceDrawing;
class PreviewFaceSelection;

// The user's zoom and pan of the shown photo, on `PreviewZoomPan`: the zoom buttons, a pinch, a drag,
// wheel and touchpad steps, and the photo area's size. Pinches, drags and scrolls are ignored while a
// face is drawn or named, a drag and a scroll also unless the photo is magnified, a drag also during a
// pinch. Whatever starts to zoom or pan takes the face marks of the keyboard and the pointer away.
class PreviewZoomInput
{
public:
    static constexpr double zoomStep = 1.4;

    // `pictureSize` is the shown photo's, which may change between calls; `changed` hears every
    // change of the zoom.
    PreviewZoomInput(PreviewFaceSelection &faces, const PreviewFaceDrawing &drawing,
                     std::function<ViewSize()> pictureSize, std::function<void()> changed);

    const PreviewZoomPan &zoomPan() const { return m_zoomPan; }
    PreviewZoomPan &zoomPan() { return m_zoomPan; }

    void changeZoom(double scale);
    void zoomIn() { changeZoom(m_zoomPan.zoom().scale * zoomStep); }
    void zoomOut() { changeZoom(m_zoomPan.zoom().scale / zoomStep); }
    void fitZoom();
    // A pinch's magnification since it began, about a point of the photo area given in unit coordinates.
    void pinchChanged(double magnification, ViewPoint unitAnchor);
    void pinchEnded();
    void dragChanged(ViewSize translation);
    void dragEnded();
    bool scrollPans() const;
    // A wheel or touchpad step; `precise` deltas are points, others lines.
    void scroll(ViewSize delta, bool precise);
    void setViewportSize(ViewSize size);

private:
    // Drawing or naming a face holds the photo still.
    bool facesHoldThePhoto() const;

    PreviewFaceSelection &m_faces;
    const PreviewFaceDrawing &m_drawing;
    std::function<ViewSize()> m_pictureSize;
    std::function<void()> m_changed;
    PreviewZoomPan m_zoomPan;
};
