/*
 * Turns drawing steps into changes of two shared pieces of state: the drawing flag with its box,
 * and the face marks. These methods update that state first and call `m_changed` afterwards, so
 * the listener reads the new values.
 */
#include "viewer/PreviewDrawingInput.h"

#include "viewer/PreviewFaceSelection.h"

PreviewDrawingInput::PreviewDrawingInput(std::optional<PreviewFaceDrawing::WindowFlag> windowFlag,
                                         PreviewFaceSelection &faces, std::function<bool()> mayToggle,
                                         std::function<void()> changed)
    : m_drawing(std::move(windowFlag)), m_faces(faces), m_mayToggle(std::move(mayToggle)),
      m_changed(std::move(changed))
{
}

void PreviewDrawingInput::set(bool drawing)
{
    m_drawing.set(drawing);
    m_changed();
}

void PreviewDrawingInput::toggle()
{
    if (!m_mayToggle())
        return;
    m_faces.drawingToggled();
    set(!m_drawing.on());
}

void PreviewDrawingInput::stop()
{
    set(false);
}

void PreviewDrawingInput::drawnBox(const QList<double> &box)
{
    if (!m_drawing.on())
        return;
    set(false);
    // `set(false)` has already notified once, with drawing off and this box not yet kept; the
    // second call announces the box.
    m_drawing.keepDrawnBox(box);
    m_changed();
}

void PreviewDrawingInput::faceSaved(const QString &faceID)
{
    m_faces.selectSaved(faceID);
    m_changed();
}

void PreviewDrawingInput::sheetClosed()
{
    m_drawing.dropDrawnBox();
    m_changed();
}
