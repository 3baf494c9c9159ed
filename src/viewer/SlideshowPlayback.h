#pragma once

#include "model/Photo.h"
#include "model/PhotoTable.h"
#include "viewer/SlideshowClock.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

class PendingTimer;
class TimerSource;

// Where a slideshow stands and when it moves on: the current photo, playing or paused, the interval,
// and the photo last put on screen. The next slide is asked for `interval` seconds after the current
// photo was put on screen; time spent paused does not count, and a photo still loading is never
// skipped. Stepping wraps round at both ends.
class SlideshowPlayback : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultInterval = 5;
    static inline const QList<int> intervals = {3, 5, 10, 15};

    SlideshowPlayback(QList<Photo> photos, const std::optional<QString> &start, TimerSource &timers,
                      SlideshowClock now, QObject *parent = nullptr);
    ~SlideshowPlayback() override;

    const QList<Photo> &photos() const { return m_photos; }
    int index() const { return m_index; }
    const Photo &photo() const { return m_photos[m_index]; }
    bool playing() const { return m_playing; }
    int interval() const { return m_interval; }
    const QString &readyPhotoID() const { return m_readyPhotoID; }
    int readyPosition() const { return m_readyPosition; }
    double remaining() const { return m_remaining; }
    bool timerRunning() const { return m_timer != nullptr; }

    void move(int step);
    void setPlaying(bool playing);
    void togglePlaying() { setPlaying(!m_playing); }
    void setInterval(int seconds);
    // The current photo's picture is on screen.
    void committed();
    // Takes each photo's record as the catalog has it now (a renamed file's new name and path); a
    // photo the catalog held and no longer holds (moved to the Trash) leaves the sequence, and when it
    // was the current one, the photo after it takes its place. The order stays.
    void follow(const PhotoTable &catalog);

Q_SIGNALS:
    // The current photo changed, or its file did: its picture is to be loaded.
    void indexChanged();
    // The catalog holds none of the photos any more; the sequence stays as it was.
    void emptied();
    void playingChanged();
    void changed();

private:
    void restartTimer();

    QList<Photo> m_photos;
    // The photos a catalog has held so far: only these can leave.
    QSet<QString> m_catalogued;
    TimerSource &m_timers;
    SlideshowClock m_now;
    int m_index = 0;
    bool m_playing = true;
    int m_interval = defaultInterval;
    QString m_readyPhotoID;
    int m_readyPosition = 0;
    double m_remaining = defaultInterval;
    double m_playStarted = 0;
    std::unique_ptr<PendingTimer> m_timer;
};
