/*
 * Loads one picture when it is needed and paints it clipped to the widget's rectangle or a circle.
 * A load starts from setPath on a visible widget or else from showEvent, and m_loadStarted keeps a
 * later show from asking twice. Both setPath and hideEvent withdraw the request still waiting.
 * Painting takes the loaded image, or else a cached one, and keeps it as a pixmap for later
 * repaints.
 */
#include "kit/Thumb.h"

#include "store/Images.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

Thumb::Thumb(QWidget *parent) : QWidget(parent), m_images(&Images::shared()) {}

Thumb::Thumb(const QString &path, bool fill, QWidget *parent) : Thumb(parent)
{
    m_fill = fill;
    setPath(path);
}

void Thumb::setPath(const QString &path)
{
    if (path == m_path && m_loadStarted)
        return;
    // The previous path's load gives way, and a late answer for it is never delivered.
    m_images->withdraw(this);
    m_path = path;
    m_image = QImage();
    m_loadStarted = false;
    if (isVisible())
        startLoad();
    update();
}

void Thumb::setFill(bool fill)
{
    if (fill == m_fill)
        return;
    m_fill = fill;
    update();
}

void Thumb::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_loadStarted)
        startLoad();
}

void Thumb::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Only a view on show waits for its picture; shown again, it asks anew.
    m_images->withdraw(this);
    // A loaded picture keeps the flag set, so showing the widget again fetches nothing; a load
    // that was withdrawn or gave a null image is tried again.
    if (m_image.isNull())
        m_loadStarted = false;
}

void Thumb::startLoad()
{
    m_loadStarted = true;
    if (m_path.isEmpty())
        return;
    m_images->fetch(m_path, pictureSize, this, [this](const QImage &image) {
        m_image = image;
        update();
    });
}

QImage Thumb::shownImage() const
{
    if (!m_image.isNull())
        return m_image;
    if (m_path.isEmpty())
        return {};
    return m_images->cached(m_path, pictureSize).value_or(QImage());
}

QRectF Thumb::imageRect(QSizeF imageSize, const QRectF &frame, bool fill)
{
    // An empty size has no proportions to scale by.
    if (imageSize.isEmpty() || frame.isEmpty())
        return frame;
    // A 400 by 200 picture in a 100 by 100 frame becomes 100 by 50 when fitted, or 200 by 100 when
    // filling, with 50 hanging over at the left and right.
    QSizeF size = imageSize.scaled(frame.size(), fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    QRectF rect(QPointF(), size);
    rect.moveCenter(frame.center());
    return rect;
}

QColor Thumb::placeholderColor()
{
    QColor grey(Qt::gray);
    grey.setAlphaF(0.12f);
    return grey;
}

void Thumb::setCircular(bool circular)
{
    m_circular = circular;
    update();
}

void Thumb::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF frame = rect();
    if (m_circular) {
        QPainterPath circle;
        const double side = std::min(frame.width(), frame.height());
        // In a 120 by 80 frame the circle is 80 across and runs from x 20 to 100.
        circle.addEllipse(QRectF(0, 0, side, side).translated(frame.center() - QPointF(side, side) / 2));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(circle);
    } else {
        painter.setClipRect(frame);
    }
    const QImage image = shownImage();
    if (image.isNull()) {
        painter.fillRect(frame, placeholderColor());
        return;
    }
    // Pixmaps are made here, on the main thread, once per picture.
    if (m_pixmapKey != image.cacheKey()) {
        m_pixmap = QPixmap::fromImage(image);
        m_pixmapKey = image.cacheKey();
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(imageRect(image.size(), frame, m_fill), m_pixmap, QRectF(m_pixmap.rect()));
}
