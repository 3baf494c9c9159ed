#pragma once

#include "viewer/SlideshowStage.h"

#include <QHash>
#include <QPixmap>
#include <QWidget>
#include <memory>

class PendingTimer;
class TimerSource;

// Paints the slideshow's stage: each slide's picture fitted into the widget, the part of it the camera
// shows, at its opacity. While something moves, frames come from a repeating timer.
class SlideshowCanvas : public QWidget
{
    Q_OBJECT
public:
    static constexpr int frameInterval = 16;

    SlideshowCanvas(TimerSource &timers, SlideshowClock clock, QWidget *parent = nullptr);
    ~SlideshowCanvas() override;

    SlideshowStage &stage() { return m_stage; }
    // The desktop asks for less motion: the camera's drift becomes a plain fade.
    void setReduceMotion(bool reduce) { m_reduceMotion = reduce; }
    void show(const QImage &image, const QString &id, int position, const QString &mode, bool playing,
              double interval);
    // One frame painted into `painter` over `bounds`; what paintEvent does, for benchmarks.
    void paintFrame(QPainter &painter, const QRectF &bounds);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void pump();
    const QPixmap &fitted(const SlideshowLayer &layer, QSizeF size);

    TimerSource &m_timers;
    SlideshowStage m_stage;
    bool m_reduceMotion = false;
    std::unique_ptr<PendingTimer> m_frames;
    // Each slide's picture scaled once to the size it is drawn at.
    QHash<QString, QPixmap> m_pixmaps;
};
