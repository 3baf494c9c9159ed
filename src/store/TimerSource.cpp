#include "store/TimerSource.h"

#include <QTimer>

namespace {

class QtPendingTimer : public PendingTimer
{
public:
    QtPendingTimer(std::chrono::milliseconds delay, bool repeating, std::function<void()> work)
        : m_timer(new QTimer)
    {
        m_timer->setTimerType(Qt::PreciseTimer);
        m_timer->setSingleShot(!repeating);
        m_timer->setInterval(delay);
        QObject::connect(m_timer, &QTimer::timeout, std::move(work));
        m_timer->start();
    }

    // The handle may be dropped by the timer's own work; the timer object goes once that work is done.
    ~QtPendingTimer() override
    {
        m_timer->stop();
        m_timer->disconnect();
        m_timer->deleteLater();
    }

private:
    QTimer *m_timer;
};

} // namespace

QtTimerSource &QtTimerSource::shared()
{
    static QtTimerSource source;
    return source;
}

std::unique_ptr<PendingTimer> QtTimerSource::start(std::chrono::milliseconds delay, bool repeating,
                                                   std::function<void()> work)
{
    return std::make_unique<QtPendingTimer>(delay, repeating, std::move(work));
}
