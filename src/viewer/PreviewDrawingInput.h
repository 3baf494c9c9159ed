#pragma once

#include "viewer/PreviewFaceDrawing.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class PreviewFaceSelection;

// Drawing a face by hand as the user drives it, on `PreviewFaceDrawing`: the command turns drawing on
// and off where the photo allows it, a drawn box ends it and is kept for the sheet that names the face,
// and the face saved there becomes the selected one. The face marks hear each step.
class PreviewDrawingInput
{
public:
    // `mayToggle` says whether the command acts now (a photo under review, one without its picture
    // yet, or a busy store refuse it); `changed` hears every change.
    PreviewDrawingInput(std::optional<PreviewFaceDrawing::WindowFlag> windowFlag, PreviewFaceSelection &faces,
                        std::function<bool()> mayToggle, std::function<void()> changed);

    const PreviewFaceDrawing &drawing() const { return m_drawing; }

    void toggle();
    void stop();
    void drawnBox(const QList<double> &box);
    void faceSaved(const QString &faceID);
    // The sheet naming the drawn face closed, saved or not.
    void sheetClosed();

private:
    void set(bool drawing);

    PreviewFaceDrawing m_drawing;
    PreviewFaceSelection &m_faces;
    std::function<bool()> m_mayToggle;
    std::function<void()> m_changed;
};
