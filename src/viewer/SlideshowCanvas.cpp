/*
 * Draws the layers the stage reports for the present moment and keeps repainting while the stage
 * is animating. show() hands the slide to the stage, pump() starts or stops the repeating timer,
 * and each tick schedules a paint that asks the stage for a fresh frame. Scaled pictures are
 * cached by layer token and dropped once a frame no longer contains their layer.
 */
#include "viewer/SlideshowCanvas.h"

#include "model/FaceLayout.h"
#include "store/TimerSource.h"
#include "viewer/SlideshowMode.h"

#include <QPainter>

SlideshowCanvas::SlideshowCanvas(TimerSource &timers, SlideshowClock clock, QWidget *parent)
    : QWidget(parent), m_timers(timers), m_stage(std::move(clock))
{
    // paintFrame() fills its whole bounds with black, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setObjectName(QStringLiteral("slideshowCanvas"));
}

SlideshowCanvas::~SlideshowCanvas() = default;

void SlideshowCanvas::show(const QImage &image, const QString &id, int position, const QString &mode,
                           bool playing, double interval)
{
    const auto transition = SlideshowMode::transition(SlideshowMode::parse(mode), m_reduceMotion);
    m_stage.show(image, id, position, transition.moving, transition.fades ? SlideshowStage::fadeDuration : 0,
                 playing, interval);
    pump();
    update();
}

void SlideshowCanvas::pump()
{
    if (!m_stage.animating()) {
        m_frames.reset();
        return;
    }
    if (!m_frames)
        m_frames = m_timers.start(std::chrono::milliseconds(frameInterval), true, [this] {
            // Updates even on the tick that finds the animation over, so the end state still gets
            // a paint.
            update();
            if (!m_stage.animating())
                m_frames.reset();
        });
}

const QPixmap &SlideshowCanvas::fitted(const SlideshowLayer &layer, QSizeF size)
{
    const qreal ratio = devicePixelRatioF();
    // The size is in device pixels: 800 by 600 points at a ratio of 1.5 gives 1200 by 900.
    const QSize wanted = (size * ratio).toSize();
    QPixmap &pixmap = m_pixmaps[layer.token];
    // A new token gets an empty pixmap from the hash, so its first use always lands here; later
    // frames reuse the result until the size changes.
    if (pixmap.size() != wanted)
        pixmap =
            QPixmap::fromImage(layer.image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return pixmap;
}

void SlideshowCanvas::paintFrame(QPainter &painter, const QRectF &bounds)
{
    painter.fillRect(bounds, Qt::black);
    const QList<SlideshowLayer> layers = m_stage.frame();
    QSet<QString> alive;
    for (const SlideshowLayer &layer : layers) {
        alive.insert(layer.token);
        const ViewRect fit = FaceLayout::imageRect(layer.image.width(), layer.image.height(),
                                                   {bounds.width(), bounds.height()});
        if (fit.isEmpty())
            continue;
        painter.setOpacity(layer.opacity);
        if (layer.blackBackground)
            painter.fillRect(bounds, Qt::black);
        const QRectF target(bounds.x() + fit.x, bounds.y() + fit.y, fit.width, fit.height);
        const QPixmap &picture = fitted(layer, target.size());
        // The contents rectangle is in fractions of the picture: x 0.1 and width 0.8 on a pixmap
        // 1000 pixels wide select pixels 100 to 900.
        const QRectF source(layer.contents.x * picture.width(), layer.contents.y * picture.height(),
                            layer.contents.width * picture.width(), layer.contents.height * picture.height());
        painter.drawPixmap(target, picture, source);
    }
    // The painter belongs to the caller, so the last layer's opacity must not stay on it.
    painter.setOpacity(1);
    for (auto it = m_pixmaps.begin(); it != m_pixmaps.end();)
        it = alive.contains(it.key()) ? std::next(it) : m_pixmaps.erase(it);
}

void SlideshowCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintFrame(painter, QRectF(rect()));
}
