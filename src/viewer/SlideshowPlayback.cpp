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
    const int next = ((m_index + step) % count + count) % count;
    if (next == m_index)
        return;
    m_index = next;
    restartTimer();
    Q_EMIT indexChanged();
    Q_EMIT changed();
}

void SlideshowPlayback::follow(const PhotoTable &catalog)
{
    bool changedAny = false;
    for (Photo &photo : m_photos) {
        const Photo *now = catalog.find(photo.id);
        if (now && !(*now == photo)) {
            photo = *now;
            changedAny = true;
        }
    }
    if (changedAny)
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
    if (!m_playing || m_photos.size() < 2 || m_readyPhotoID != photo().id)
        return;
    const auto wait = std::chrono::milliseconds(std::llround(std::max(m_remaining, 0.0) * 1000));
    m_timer = m_timers.start(wait, false, [this] {
        m_timer.reset();
        move(1);
    });
}
