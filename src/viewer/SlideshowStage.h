#pragma once

#include "model/ViewRect.h"
#include "viewer/SlideshowClock.h"

#include <QImage>
#include <QList>
#include <QString>
#include <optional>

// One picture as the slideshow draws it at a moment: the part of the image shown (unit coordinates, the
// same fraction across and down, so proportions hold), its opacity, and whether it stands on black.
struct SlideshowLayer
{
    QString token;
    QImage image;
    ViewRect contents;
    double opacity = 1;
    bool blackBackground = false;
};

// The slideshow's slides and transitions, without widgets: a new photo replaces the old one by a cut,
// fades in over it, or fades in while the camera drifts slowly across it. Time runs on a clock of its own
// that stops while the show is paused, so fades and drifts freeze where they are and go on from there.
// A photo stepped to while paused appears at once, as a cut, its drift held at its start.
class SlideshowStage
{
public:
    static constexpr double fadeDuration = 1.4;
    static constexpr double shortestDrift = 2;

    explicit SlideshowStage(SlideshowClock clock);

    // `fade` 0 is a cut; `interval` is how long the photo stays.
    void show(const QImage &image, const QString &id, int position, bool moving, double fade, bool playing,
              double interval);
    // The slides bottom to top as they look now; a slide whose successor has faded in is gone.
    QList<SlideshowLayer> frame();
    // Something moves, so frames must keep coming.
    bool animating() const;
    void clear();
    int slideCount() const { return int(m_slides.size()); }
    const QString &currentID() const { return m_currentID; }
    bool paused() const { return m_paused; }

    static ViewRect driftStart(int position);
    static ViewRect driftEnd(int position);
    // The platform's ease-in-ease-out curve (cubic Bézier 0.42, 0, 0.58, 1) at t in 0…1.
    static double easeInEaseOut(double t);

private:
    struct Slide
    {
        QString token;
        QImage image;
        bool moving = false;
        ViewRect from;
        ViewRect to;
        double driftBegin = 0;
        double driftDuration = 0;
        std::optional<double> fadeBegin;
        double fade = 0;
        QString outgoing;
    };

    double time() const;
    ViewRect contentsAt(const Slide &slide, double at) const;
    void remove(const QString &token);
    Slide *current();

    SlideshowClock m_clock;
    QList<Slide> m_slides;
    QString m_currentID;
    QString m_currentToken;
    bool m_moving = false;
    bool m_paused = false;
    double m_pausedAt = 0;
    double m_offset = 0;
    quint64 m_nextToken = 0;
};
