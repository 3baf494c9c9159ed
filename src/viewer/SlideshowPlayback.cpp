/*
 * Keeps the place in the photo list and the countdown to the next slide. A step changes the index
 * and stops the countdown; the loader hears indexChanged(), loads the picture and calls
 * committed(), which starts a full interval. When that runs out, the timer itself steps on. The
 * countdown's state is m_remaining, the seconds left at m_playStarted.
 */
#include "viewer/SlideshowPlayback.h"

#include "model/CanonicalText.h"
#include "store/TimerSource.h"

#include <algorithm>
#include <cmath>

SlideshowPlayback::SlideshowPlayback(QList<Photo> photos, const std::optional<QString> &start,
                                     TimerSource &timers, SlideshowClock now, QObject *parent)
    : QObject(parent), m_photos(std::move(photos)), m_timers(timers), m_now(std::move(now)),
      m_playStarted(m_now())
{
    // A start that is absent or not in the list leaves the index at 0.
    for (qsizetype i = 0; start && i < m_photos.size(); ++i) {
        if (CanonicalText::equal(m_photos[i].id, *start)) {
            m_index = int(i);
            break;
        }
    }
}

SlideshowPlayback::~SlideshowPlayback() = default;

void SlideshowPlayback::move(int step)
{
    const int count = int(m_photos.size());
    if (count == 0)
        return;
    // The second modulo mends the negative remainder of a step back: from 0 of 5 by -1, -1 % 5 is
    // -1, plus 5 is 4.
    const int next = ((m_index + step) % count + count) % count;
    if (next == m_index)
        return;
    m_index = next;
    restartTimer();
    // Emitted before changed(), so that a load has begun by the time listeners of changed() ask
    // for its state.
    Q_EMIT indexChanged();
    Q_EMIT changed();
}

void SlideshowPlayback::follow(const PhotoTable &catalog)
{
    if (m_photos.isEmpty())
        return;
    const Photo shown = photo();
    QList<Photo> kept;
    kept.reserve(m_photos.size());
    // The place the current photo holds among those kept, or the place of the next one kept.
    int index = -1;
    bool changedAny = false;
    for (qsizetype i = 0; i < m_photos.size(); ++i) {
        const Photo *now = catalog.find(m_photos[i].id);
        if (!now && m_catalogued.contains(m_photos[i].id)) {
            changedAny = true;
            continue;
        }
        if (!now) {
            if (i >= m_index && index < 0)
                index = int(kept.size());
            kept.append(m_photos[i]);
            continue;
        }
        m_catalogued.insert(now->id);
        // When the current photo leaves, the next one kept takes its place: of A, B, C with B
        // current and gone, C sets the index to 1, as only A was kept before it.
        if (i >= m_index && index < 0)
            index = int(kept.size());
        changedAny = changedAny || !(*now == m_photos[i]);
        kept.append(*now);
    }
    if (!changedAny)
        return;
    if (kept.isEmpty()) {
        // The slideshow ends; until its window has gone, it shows what it showed.
        m_timer.reset();
        Q_EMIT emptied();
        return;
    }
    m_photos = std::move(kept);
    // Past the last photo kept: round to the first, as stepping does.
    m_index = index < 0 ? 0 : index;
    const Photo &current = photo();
    // Another photo, or the same one's file elsewhere: its picture is read again.
    if (current.id != shown.id || current.path != shown.path || current.thumb != shown.thumb) {
        restartTimer();
        Q_EMIT indexChanged();
    }
    Q_EMIT changed();
}

void SlideshowPlayback::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    if (playing) {
        m_playStarted = m_now();
    } else if (!m_photos.isEmpty() && m_readyPhotoID == photo().id) {
        // Only time with the picture on screen counts: 2 seconds into an interval of 5, a pause
        // leaves 3. For a photo still loading, committed() sets the full interval later.
        m_remaining = std::max(m_remaining - (m_now() - m_playStarted), 0.0);
    }
    restartTimer();
    Q_EMIT playingChanged();
    Q_EMIT changed();
}

void SlideshowPlayback::setInterval(int seconds)
{
    if (seconds == m_interval)
        return;
    m_interval = seconds;
    // A new interval starts in full from now, whatever part of the old one had passed.
    m_remaining = seconds;
    m_playStarted = m_now();
    restartTimer();
    Q_EMIT changed();
}

void SlideshowPlayback::committed()
{
    m_remaining = m_interval;
    m_playStarted = m_now();
    m_readyPosition = m_index;
    m_readyPhotoID = photo().id;
    restartTimer();
    Q_EMIT changed();
}

void SlideshowPlayback::restartTimer()
{
    m_timer.reset();
    // Until the current photo is committed, this only stops the old countdown. The size is checked
    // before photo(), which needs a photo at the index.
    if (!m_playing || m_photos.size() < 2 || m_readyPhotoID != photo().id)
        return;
    const auto wait = std::chrono::milliseconds(std::llround(std::max(m_remaining, 0.0) * 1000));
    m_timer = m_timers.start(wait, false, [this] {
        m_timer.reset();
        move(1);
    });
}
