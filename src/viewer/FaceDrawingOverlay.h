#pragma once

#include "model/ViewRect.h"

#include <QList>
#include <QWidget>
#include <optional>

// A transparent layer over a displayed photo on which the user drags a frame around a missed face.
// It draws the frame (clipped to the image) while the drag lasts and reports the face box of a drag
// large enough on the image.
class FaceDrawingOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit FaceDrawingOverlay(QWidget *parent = nullptr);

    // Where the image lies in the overlay's coordinates.
    void setImageRect(const ViewRect &rect);
    const ViewRect &imageRect() const { return m_image; }
    // The frame being dragged, the zero rectangle when none.
    ViewRect selection() const;

Q_SIGNALS:
    // x, y, width, height as fractions of the image.
    void boxSelected(const QList<double> &box);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ViewRect m_image;
    std::optional<ViewPoint> m_start;
    std::optional<ViewPoint> m_end;
};
