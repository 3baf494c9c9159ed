#include "viewer/PhotoCanvas.h"

#include "model/FaceLayout.h"
#include "viewer/FaceBoxFocus.h"
#include "viewer/FaceDrawingOverlay.h"
#include "viewer/FaceNamePill.h"
#include "viewer/FaceOverlayContent.h"
#include "viewer/PhotoPreviewModel.h"
#include "viewer/ScaledPicture.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QRegion>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>

namespace {

// A press that moves less than this is a click.
constexpr double dragDistance = 4;
// One wheel notch with Ctrl held magnifies by this much.
constexpr double wheelZoomStep = 1.1;

QRectF toQt(const ViewRect &rect)
{
    return {rect.x, rect.y, rect.width, rect.height};
}

ViewPoint toView(QPointF point)
{
    return {point.x(), point.y()};
}

} // namespace

PhotoCanvas::PhotoCanvas(PhotoPreviewModel &model, double cornerRadius, QWidget *parent)
    : QWidget(parent), m_model(model), m_cornerRadius(cornerRadius), m_pill(new FaceNamePill(model, this)),
      m_faceBoxes(new FaceBoxFocus(model, *this)), m_drawing(new FaceDrawingOverlay(this)),
      m_scaled(new ScaledPicture(ScaledPicture::workers(), this))
{
    connect(m_scaled, &ScaledPicture::ready, this, qOverload<>(&QWidget::update));
    m_drawing->hide();
    connect(m_drawing, &FaceDrawingOverlay::boxSelected, this,
            [this](const QList<double> &box) { m_model.drawingInput().drawnBox(box); });
    setObjectName(QStringLiteral("photoArea"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, cornerRadius == 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(100, 100);
    grabGesture(Qt::PinchGesture);
}

QRectF PhotoCanvas::pictureRect() const
{
    return toQt(m_model.zoomedRect());
}

void PhotoCanvas::refresh()
{
    const FaceOverlayContent content = FaceOverlayContent::of(m_model);
    if (content.pill)
        m_pill->show(*content.pill);
    else
        m_pill->hide();
    m_faceBoxes->sync(content);
    const bool drawing = m_model.drawingFace();
    if (drawing) {
        m_drawing->setGeometry(rect());
        m_drawing->setImageRect(m_model.zoomedRect());
        m_drawing->raise();
    }
    m_drawing->setVisible(drawing);
    update();
}

const QPixmap &PhotoCanvas::pixmap()
{
    // A pixmap once per picture: painting a QImage of another format converts it on every frame.
    const QImage &image = m_model.shownImage();
    if (image.cacheKey() != m_pixmapKey) {
        m_pixmapKey = image.cacheKey();
        m_pixmap = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    }
    return m_pixmap;
}

void PhotoCanvas::drawPicture(QPainter &painter)
{
    const QImage &image = m_model.shownImage();
    const QRectF target = pictureRect();
    const QRectF visible = target.intersected(QRectF(rect()));
    if (image.isNull() || visible.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize drawn = (target.size() * ratio).toSize();
    if (drawn.width() <= image.width() && drawn.height() <= image.height()) {
        // Smaller than the picture: drawn from a copy scaled once on a worker. Until it is in (a few
        // frames), the picture is sampled without filtering: filtering a large picture here costs more
        // than a frame.
        if (const QImage *scaled = m_scaled->get(image, drawn, ratio)) {
            // On whole pixels, so the copy is blitted, not filtered again.
            painter.drawImage(target.topLeft().toPoint(), *scaled);
            return;
        }
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(target, image);
        painter.restore();
        return;
    }
    // Magnified: only the part in view is scaled.
    const double sx = image.width() / target.width();
    const double sy = image.height() / target.height();
    const QRectF source((visible.x() - target.x()) * sx, (visible.y() - target.y()) * sy,
                        visible.width() * sx, visible.height() * sy);
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied) {
        // The painter's own formats: drawn as they are, with no copy of a large picture on this thread.
        painter.drawImage(visible, image, source);
        return;
    }
    painter.drawPixmap(visible, pixmap(), source);
}

void PhotoCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_cornerRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
        painter.setClipPath(clip);
    }
    // Only around an opaque picture: every filled pixel costs a blend, and the picture covers its own.
    QRegion ground(rect());
    const QImage &shown = m_model.shownImage();
    if (!shown.isNull() && !shown.hasAlphaChannel()) {
        const QRectF picture = pictureRect();
        ground -= QRect(QPoint(int(std::ceil(picture.left())), int(std::ceil(picture.top()))),
                        QPoint(int(std::floor(picture.right())) - 1, int(std::floor(picture.bottom())) - 1));
    }
    // The ground darkens what lies under the area. Nothing is painted under an opaque area (inline,
    // square corners) but the screen's last frame there, the heading's as the viewer opens, which a
    // translucent ground would let show through: it lays the darkening over its background itself.
    QColor groundColour = QColor::fromRgbF(0, 0, 0, 0.92f);
    if (testAttribute(Qt::WA_OpaquePaintEvent)) {
        const QColor under = palette().color(backgroundRole());
        groundColour = QColor::fromRgbF(under.redF() * 0.08f, under.greenF() * 0.08f, under.blueF() * 0.08f);
    }
    for (const QRect &band : ground)
        painter.fillRect(band, groundColour);
    drawPicture(painter);

    const FaceOverlayContent content = FaceOverlayContent::of(m_model);
    for (const FaceOverlayContent::Box &box : content.boxes) {
        if (box.outline == FaceOverlayContent::Outline::none)
            continue;
        const QColor colour =
            box.outline == FaceOverlayContent::Outline::cyan ? QColor(0, 255, 255) : QColor(255, 149, 0);
        painter.setPen(QPen(colour, 3));
        painter.setBrush(Qt::NoBrush);
        // Inside the face's edge, as a border drawn within its frame.
        painter.drawRect(toQt(box.rect).adjusted(1.5, 1.5, -1.5, -1.5));
    }
    if (!content.manualBox.isEmpty()) {
        painter.setPen(QPen(Qt::yellow, 3));
        painter.drawRect(toQt(content.manualBox).adjusted(1.5, 1.5, -1.5, -1.5));
    }
}

void PhotoCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_model.zoomInput().setViewportSize({double(width()), double(height())});
}

std::optional<QString> PhotoCanvas::faceAt(QPointF point) const
{
    QList<FaceRegion> regions;
    for (const FaceOverlayContent::Box &box : FaceOverlayContent::of(m_model).boxes)
        if (box.enabled)
            regions.append({box.face.id, box.rect});
    return FaceLayout::hoveredFace(toView(point), regions);
}

void PhotoCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressAt = event->position();
    m_movedFar = false;
}

void PhotoCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    if (!m_pressAt || !(event->buttons() & Qt::LeftButton)) {
        m_model.hover(toView(at));
        return;
    }
    const QPointF moved = at - *m_pressAt;
    if (!m_movedFar && std::hypot(moved.x(), moved.y()) < dragDistance)
        return;
    m_movedFar = true;
    m_model.zoomInput().dragChanged({moved.x(), moved.y()});
}

void PhotoCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressAt) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPointF from = *m_pressAt;
    m_pressAt.reset();
    if (m_movedFar) {
        m_model.zoomInput().dragEnded();
        return;
    }
    if (const auto face = faceAt(from))
        m_model.openNaming(*face);
}

void PhotoCanvas::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // Onto the name pill is not away from the photo.
    if (!rect().contains(mapFromGlobal(QCursor::pos())))
        m_model.hover(std::nullopt);
}

void PhotoCanvas::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const double notches = event->angleDelta().y() / 120.0;
        if (notches == 0) {
            event->ignore();
            return;
        }
        const QPointF at = event->position();
        m_model.zoomInput().pinchChanged(std::pow(wheelZoomStep, notches),
                                         {at.x() / width(), at.y() / height()});
        m_model.zoomInput().pinchEnded();
        event->accept();
        return;
    }
    if (!m_model.zoomInput().scrollPans()) {
        event->ignore();
        return;
    }
    const QPoint pixels = event->pixelDelta();
    if (!pixels.isNull())
        m_model.zoomInput().scroll({double(pixels.x()), double(pixels.y())}, true);
    else
        m_model.zoomInput().scroll({event->angleDelta().x() / 120.0, event->angleDelta().y() / 120.0}, false);
    event->accept();
}

bool PhotoCanvas::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // The face boxes let the mouse through to the canvas, so their help is shown from here.
        auto *help = static_cast<QHelpEvent *>(event);
        if (faceAt(help->pos()))
            QToolTip::showText(help->globalPos(), FaceOverlayContent::boxHelp, this);
        else
            QToolTip::hideText();
        return true;
    }
    if (TouchpadPinch::isPinchEvent(*event)) {
        switch (m_touchpadPinch.take(*event)) {
        case TouchpadPinch::Step::changed: {
            const QPointF start = m_touchpadPinch.start();
            m_model.zoomInput().pinchChanged(m_touchpadPinch.magnification(),
                                             {start.x() / width(), start.y() / height()});
            break;
        }
        case TouchpadPinch::Step::ended:
            m_model.zoomInput().pinchEnded();
            break;
        case TouchpadPinch::Step::none:
            break;
        }
        return true;
    }
    if (event->type() != QEvent::Gesture)
        return QWidget::event(event);
    auto *gestures = static_cast<QGestureEvent *>(event);
    if (auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture))) {
        const QPointF start = mapFromGlobal(pinch->startCenterPoint());
        if (pinch->state() == Qt::GestureFinished || pinch->state() == Qt::GestureCanceled)
            m_model.zoomInput().pinchEnded();
        else
            m_model.zoomInput().pinchChanged(pinch->totalScaleFactor(),
                                             {start.x() / width(), start.y() / height()});
        gestures->accept(pinch);
    }
    return true;
}
