#pragma once

#include "kit/TouchpadPinch.h"
#include "model/ViewRect.h"

#include <QPixmap>
#include <QPointF>
#include <QWidget>
#include <optional>

class FaceBoxFocus;
class FaceDrawingOverlay;
class FaceNamePill;
class QPainter;
class ScaledPicture;
class PhotoPreviewModel;

// The viewer's photo area: the picture on its dark ground, zoomed and panned, with the face boxes, the
// active face's name pill, the drawn box waiting for its name and, while face drawing is on, the kit's
// drawing layer. Pointer, wheel and pinch input (a touchpad's or a touch screen's) goes to the model.
class PhotoCanvas : public QWidget
{
    Q_OBJECT
public:
    PhotoCanvas(PhotoPreviewModel &model, double cornerRadius, QWidget *parent = nullptr);

    FaceNamePill *pill() const { return m_pill; }
    FaceBoxFocus *faceBoxes() const { return m_faceBoxes; }
    FaceDrawingOverlay *drawingOverlay() const { return m_drawing; }
    // The drawn picture's frame in widget coordinates.
    QRectF pictureRect() const;
    void refresh();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    std::optional<QString> faceAt(QPointF point) const;
    const QPixmap &pixmap();
    void drawPicture(QPainter &painter);

    PhotoPreviewModel &m_model;
    double m_cornerRadius;
    FaceNamePill *m_pill;
    FaceBoxFocus *m_faceBoxes;
    FaceDrawingOverlay *m_drawing;
    std::optional<QPointF> m_pressAt;
    bool m_movedFar = false;
    QPixmap m_pixmap;
    qint64 m_pixmapKey = 0;
    // The picture scaled to the size it is drawn at, while that is smaller than the picture.
    ScaledPicture *m_scaled;
    // A touchpad's pinch; a touch screen's comes as a gesture.
    TouchpadPinch m_touchpadPinch;
};
