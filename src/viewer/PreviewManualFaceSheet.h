#pragma once

#include <QObject>
#include <QPointer>

class PhotoCanvas;
class PhotoPreviewModel;
class QDialog;
class QWidget;

// The sheet that asks who a face drawn by hand is, open while the model keeps a drawn box. It opens
// beside the box, tells the model the id of the face it saved, and closing it drops the box.
class PreviewManualFaceSheet : public QObject
{
    Q_OBJECT
public:
    PreviewManualFaceSheet(PhotoPreviewModel &model, PhotoCanvas &canvas, QWidget &host);
    ~PreviewManualFaceSheet() override;

    // Opens or closes the sheet as the model's drawn box says.
    void sync();

private:
    PhotoPreviewModel &m_model;
    PhotoCanvas &m_canvas;
    QWidget &m_host;
    QPointer<QDialog> m_sheet;
};
