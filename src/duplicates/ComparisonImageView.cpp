/*
 * Loads one picture in two steps, thumbnail then original, and draws it fitted to the widget under
 * the present zoom. Showing the widget starts a load and hiding it cancels the load. Mouse, wheel
 * and pinch input changes only the zoom state and asks for a repaint; imageRect() turns that state
 * into the place where the picture is drawn.
 */
#include "duplicates/ComparisonImageView.h"

#include "store/Images.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>

ComparisonImageView::ComparisonImageView(const DuplicateMember &member, bool originalOnline, Images &images,
                                         QWidget *parent)
    : QWidget(parent), m_member(member), m_originalOnline(originalOnline), m_images(images)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAccessibleName(QStringLiteral("Изображение"));
}

// While hidden, only the member is stored, and showEvent() loads it later. The same id does
// nothing, even if other fields differ.
void ComparisonImageView::setMember(const DuplicateMember &member)
{
    if (member.id == m_member.id)
        return;
    m_member = member;
    if (isVisible())
        load();
}

QRectF ComparisonImageView::imageRect() const
{
    if (m_image.isNull())
        return {};
    const QSizeF area = size();
    // An image of 3000 by 2000 in a view of 600 by 600 fits as 600 by 400. At scale 2 and no
    // offset it is 1200 by 800 around (300, 300), so its corner is at (-300, -100).
    QSizeF fitted = QSizeF(m_image.size()).scaled(area, Qt::KeepAspectRatio);
    fitted *= m_zoom.scale;
    const QPointF centre = QPointF(area.width() / 2, area.height() / 2) + m_zoom.pan;
    return {centre - QPointF(fitted.width() / 2, fitted.height() / 2), fitted};
}

void ComparisonImageView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    load();
}

void ComparisonImageView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    cancelLoad();
}

// Deleting the receiver empties the QPointer copies held by the callbacks, which is how a late
// answer knows it is out of date.
void ComparisonImageView::cancelLoad()
{
    delete m_loadReceiver;
    m_loadReceiver = nullptr;
}

void ComparisonImageView::load()
{
    cancelLoad();
    // The receiver is a child of this widget and dies with it, so a live receiver also means that
    // `this` may still be used. The callbacks must test it before touching any member.
    m_loadReceiver = new QObject(this);
    QPointer<QObject> receiver = m_loadReceiver;
    const DuplicateMember member = m_member;
    const bool online = m_originalOnline;
    m_images.fetch(
        member.thumb, thumbnailSize, m_loadReceiver, [this, receiver, member, online](const QImage &thumb) {
            if (!receiver)
                return;
            // A null thumbnail is set too: it clears the previous picture, and the original is
            // still asked for.
            setImage(thumb);
            if (!online)
                return;
            m_images.fetch(member.path, originalSize, receiver, [this, receiver](const QImage &original) {
                // A failed original leaves the thumbnail in place.
                if (receiver && !original.isNull())
                    setImage(original);
            });
        });
}

void ComparisonImageView::setImage(const QImage &image)
{
    m_image = image;
    // paintEvent() compares only sizes to decide whether the scaled copy still fits. Thumbnail and
    // original are often drawn at the same size, so without this reset the blurry copy would stay.
    m_pixmap = QPixmap();
    update();
}

void ComparisonImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.92));
    if (m_image.isNull())
        return;
    const QRectF target = imageRect();
    // A copy scaled once to the drawn size while not zoomed; zoomed, only the part in view is drawn.
    if (m_zoom.scale == 1.0) {
        // A resize changes the drawn size and so renews the copy. The proportions are already kept
        // by imageRect(), so scaling to the rounded size may ignore them.
        const QSize drawn = target.size().toSize();
        if (m_pixmap.size() != drawn && !drawn.isEmpty())
            m_pixmap =
                QPixmap::fromImage(m_image.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        painter.drawPixmap(target.topLeft(), m_pixmap);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_image);
    }
}

bool ComparisonImageView::event(QEvent *event)
{
    // Other events must reach the base class, which hands them on to the paint, mouse and wheel
    // handlers.
    if (!TouchpadPinch::isPinchEvent(*event))
        return QWidget::event(event);
    switch (m_pinch.take(*event)) {
    case TouchpadPinch::Step::changed:
        m_zoom.magnify(m_pinch.magnification());
        update();
        break;
    case TouchpadPinch::Step::ended:
        m_zoom.endMagnify();
        update();
        break;
    case TouchpadPinch::Step::none:
        break;
    }
    return true;
}

void ComparisonImageView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        // Ignoring the event lets a parent scroll with it.
        event->ignore();
        return;
    }
    // Each wheel step is a pinch of its own: ×1.25 per notch.
    const double notches = event->angleDelta().y() / 120.0;
    // Half a notch (60) gives about 1.12, and two notches give 1.5625. Ending the pinch at once
    // makes the next step multiply the scale reached here.
    m_zoom.magnify(std::pow(1.25, notches));
    m_zoom.endMagnify();
    update();
    event->accept();
}

void ComparisonImageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressAt = event->position();
    m_dragging = false;
}

void ComparisonImageView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressAt)
        return;
    const QPointF translation = event->position() - *m_pressAt;
    // A move of (6, 7) is about 9.2 long and still counts as a click; (6, 8) is 10 and starts the
    // drag. Once started, the drag follows even back inside that distance.
    if (!m_dragging && std::hypot(translation.x(), translation.y()) < dragThreshold)
        return;
    m_dragging = true;
    m_zoom.drag(translation);
    update();
}

void ComparisonImageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressAt)
        return QWidget::mouseReleaseEvent(event);
    if (m_dragging)
        m_zoom.endDrag();
    m_pressAt.reset();
    m_dragging = false;
}

void ComparisonImageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    m_zoom.reset();
    // The button is still down after the second press; forgetting the press point keeps further
    // movement from panning the picture just reset.
    m_pressAt.reset();
    update();
}
