/*
 * Passes zoom and pan input to PreviewZoomPan, asking for the picture's size anew in each call
 * that needs it. Gestures first check whether they may act; then, like the buttons, they hand off
 * the faces, change the zoom and report the change. Ending a gesture skips the checks, so a pinch
 * or drag interrupted by face editing still drops its saved start.
 */
#include "viewer/PreviewZoomInput.h"

#include "viewer/PreviewFaceDrawing.h"
#include "viewer/PreviewFaceSelection.h"

PreviewZoomInput::PreviewZoomInput(PreviewFaceSelection &faces, const PreviewFaceDrawing &drawing,
                                   std::function<ViewSize()> pictureSize, std::function<void()> changed)
    : m_faces(faces), m_drawing(drawing), m_pictureSize(std::move(pictureSize)), m_changed(std::move(changed))
{
}

bool PreviewZoomInput::facesHoldThePhoto() const
{
    return m_drawing.on() || m_faces.editing().has_value();
}

// From scale 2, zoomIn() asks for 2.8 and zoomOut() for about 1.43.
void PreviewZoomInput::changeZoom(double scale)
{
    m_faces.handOff();
    m_zoomPan.zoomTo(scale, m_pictureSize());
    m_changed();
}

void PreviewZoomInput::fitZoom()
{
    m_faces.handOff();
    m_zoomPan.reset();
    m_changed();
}

void PreviewZoomInput::pinchChanged(double magnification, ViewPoint unitAnchor)
{
    if (facesHoldThePhoto())
        return;
    // Only the first event of a pinch hands off the faces, as pinching() turns true in the pinch()
    // call below.
    if (!m_zoomPan.pinching())
        m_faces.handOff();
    m_zoomPan.pinch(magnification, unitAnchor, m_pictureSize());
    m_changed();
}

void PreviewZoomInput::pinchEnded()
{
    m_zoomPan.endPinch();
    m_changed();
}

void PreviewZoomInput::dragChanged(ViewSize translation)
{
    // A pinch recomputes the zoom from its own start, so a drag mixed in would be overwritten by
    // the next pinch event.
    if (!m_zoomPan.magnified() || facesHoldThePhoto() || m_zoomPan.pinching())
        return;
    if (!m_zoomPan.dragging())
        m_faces.handOff();
    m_zoomPan.drag(translation, m_pictureSize());
    m_changed();
}

void PreviewZoomInput::dragEnded()
{
    m_zoomPan.endDrag();
    m_changed();
}

bool PreviewZoomInput::scrollPans() const
{
    return m_zoomPan.magnified() && !facesHoldThePhoto();
}

void PreviewZoomInput::scroll(ViewSize delta, bool precise)
{
    if (!scrollPans())
        return;
    m_faces.handOff();
    m_zoomPan.scroll(delta, precise, m_pictureSize());
    m_changed();
}

void PreviewZoomInput::setViewportSize(ViewSize size)
{
    if (m_zoomPan.setViewportSize(size, m_pictureSize()))
        m_changed();
}
