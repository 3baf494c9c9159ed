/*
 * Computes what the slideshow draws at any moment from a list of slides and a clock. show() adds a
 * slide or changes the current one and notes when its fade and drift began; frame() works out
 * opacity and visible part from the time passed, and drops a slide once its successor has faded
 * in. Tokens tell slides apart, the photo's id tells whether show() was given a new photo. All
 * times are read through time(), which stands still during a pause.
 */
#include "viewer/SlideshowStage.h"

#include <algorithm>

namespace {

const ViewRect whole{0, 0, 1, 1};

double progress(double elapsed, double duration)
{
    // No duration counts as finished, which also avoids dividing by zero.
    if (!(duration > 0))
        return 1;
    return std::clamp(elapsed / duration, 0.0, 1.0);
}

double bezier(double a, double b, double s)
{
    // One coordinate of the cubic from 0 to 1 with control values a and b.
    const double u = 1 - s;
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
}

ViewRect square(double side, double x, double y)
{
    return {x, y, side, side};
}

} // namespace

SlideshowStage::SlideshowStage(SlideshowClock clock) : m_clock(std::move(clock)) {}

double SlideshowStage::time() const
{
    // The offset takes the pauses out: paused at 10 and resumed when the clock reads 25, it
    // becomes 15, and time goes on from 10.
    return m_paused ? m_pausedAt : m_clock() - m_offset;
}

double SlideshowStage::easeInEaseOut(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    if (t == 0 || t == 1)
        return t;
    // The curve gives both time and progress by a parameter, so the parameter for time t is sought
    // by halving, which works because time rises with it. Its progress is then read off: t = 0.5
    // gives 0.5.
    double low = 0;
    double high = 1;
    for (int i = 0; i < 40; ++i) {
        const double middle = (low + high) / 2;
        if (bezier(0.42, 0.58, middle) < t)
            low = middle;
        else
            high = middle;
    }
    return bezier(0, 1, (low + high) / 2);
}

ViewRect SlideshowStage::driftStart(int position)
{
    // The drift starts on about 98% of the image's width and ends on about 93%, a slow zoom in.
    // The offsets are fractions of the margin left over, so the part stays inside the image. Even
    // positions drift to the right, odd ones to the left.
    const double side = 1 / 1.02;
    const double margin = 1 - side;
    return square(side, (position % 2 == 0 ? 0.15 : 0.85) * margin, 0.8 * margin);
}

ViewRect SlideshowStage::driftEnd(int position)
{
    const double side = 1 / 1.08;
    const double margin = 1 - side;
    return square(side, (position % 2 == 0 ? 0.85 : 0.15) * margin, 0.2 * margin);
}

ViewRect SlideshowStage::contentsAt(const Slide &slide, double at) const
{
    if (!slide.moving)
        return slide.from;
    const double t = progress(at - slide.driftBegin, slide.driftDuration);
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return {mix(slide.from.x, slide.to.x), mix(slide.from.y, slide.to.y),
            mix(slide.from.width, slide.to.width), mix(slide.from.height, slide.to.height)};
}

SlideshowStage::Slide *SlideshowStage::current()
{
    // The pointer is into m_slides and holds only until the list changes.
    for (Slide &slide : m_slides)
        if (slide.token == m_currentToken)
            return &slide;
    return nullptr;
}

void SlideshowStage::remove(const QString &token)
{
    m_slides.removeIf([&token](const Slide &slide) { return slide.token == token; });
}

void SlideshowStage::show(const QImage &image, const QString &id, int position, bool moving, double fade,
                          bool playing, double interval)
{
    // True when the pause state differs from the one asked for.
    if (m_paused == playing) {
        if (playing) {
            m_offset = m_clock() - m_pausedAt;
            m_paused = false;
        } else {
            // time() must be read before m_paused is set, as it would then return the old
            // m_pausedAt.
            m_pausedAt = time();
            m_paused = true;
        }
    }
    const double now = time();
    // The drift lasts through the next photo's fade as well, so the picture does not halt under
    // it: 5 seconds and a fade of 1.4 make 6.4.
    const double driftDuration = std::max(interval + fade, shortestDrift);
    if (id == m_currentID) {
        Slide *slide = current();
        if (!slide)
            return;
        // The photo on show read again (turned or edited meanwhile): its new picture takes the old one's
        // place at once, its fade and drift going on, under a token of its own so that nothing drawn
        // from the old picture stays.
        if (!image.isNull() && image.cacheKey() != slide->image.cacheKey() && image != slide->image) {
            slide->token = QString::number(++m_nextToken);
            slide->image = image;
            m_currentToken = slide->token;
        }
        if (moving == m_moving)
            return;
        m_moving = moving;
        // Taken before slide->moving changes, as contentsAt() goes by it. A drift switched on thus
        // starts from what is shown, without a jump; switched off, the whole image returns.
        const ViewRect shown = contentsAt(*slide, now);
        slide->moving = moving;
        slide->from = moving ? shown : whole;
        slide->to = driftEnd(position);
        slide->driftBegin = now;
        slide->driftDuration = driftDuration;
        return;
    }
    if (image.isNull())
        return;
    // A step during a fade drops the slide underneath, so at most the current slide and the new
    // one remain.
    m_slides.removeIf([this](const Slide &slide) { return slide.token != m_currentToken; });
    Slide *outgoing = current();

    Slide incoming;
    incoming.token = QString::number(++m_nextToken);
    incoming.image = image;
    incoming.moving = moving;
    incoming.from = moving ? driftStart(position) : whole;
    incoming.to = driftEnd(position);
    incoming.driftBegin = now;
    incoming.driftDuration = driftDuration;
    // A frozen fade would leave the new photo invisible under its caption until playing resumes.
    const bool fades = fade > 0 && !m_paused;
    if (outgoing && fades) {
        // Made fully opaque, even if its own fade in was not over, as the new photo fades in on
        // top of it.
        outgoing->fadeBegin.reset();
        incoming.fadeBegin = now;
        incoming.fade = fade;
        incoming.outgoing = outgoing->token;
    } else if (outgoing) {
        remove(outgoing->token);
    }
    m_currentToken = incoming.token;
    m_currentID = id;
    m_moving = moving;
    m_slides.append(std::move(incoming));
}

QList<SlideshowLayer> SlideshowStage::frame()
{
    const double now = time();
    // Runs over a copy, since remove() changes m_slides.
    for (const Slide &slide : QList<Slide>(m_slides)) {
        if (slide.fadeBegin && !slide.outgoing.isEmpty() && now - *slide.fadeBegin >= slide.fade) {
            remove(slide.outgoing);
            if (Slide *finished = current(); finished && finished->token == slide.token) {
                finished->fadeBegin.reset();
                finished->outgoing.clear();
            }
        }
    }
    QList<SlideshowLayer> layers;
    for (const Slide &slide : m_slides) {
        const double opacity =
            slide.fadeBegin ? easeInEaseOut(progress(now - *slide.fadeBegin, slide.fade)) : 1.0;
        layers.append({slide.token, slide.image, contentsAt(slide, now), opacity, slide.moving});
    }
    return layers;
}

bool SlideshowStage::animating() const
{
    if (m_paused)
        return false;
    // A slide at rest needs no more frames once its fade and drift have run their time.
    const double now = time();
    return std::any_of(m_slides.begin(), m_slides.end(), [now](const Slide &slide) {
        return (slide.fadeBegin && now - *slide.fadeBegin < slide.fade) ||
               (slide.moving && now - slide.driftBegin < slide.driftDuration);
    });
}

void SlideshowStage::clear()
{
    // The token counter is kept, so later slides never reuse a token; with the id cleared, the
    // same photo can come in anew.
    m_slides.clear();
    m_currentID.clear();
    m_currentToken.clear();
}
