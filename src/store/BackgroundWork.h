#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <memory>
#include <utility>

// Runs work on a thread pool and hands its result to the main thread, where it is dropped if the owner
// of this object has gone meanwhile. The liveness check happens on the main thread, where owners are
// destroyed, so a result can never reach a destroyed owner.
class BackgroundWork
{
public:
    BackgroundWork() = default;
    BackgroundWork(const BackgroundWork &) = delete;
    BackgroundWork &operator=(const BackgroundWork &) = delete;

    template <typename Work, typename Done> void run(QThreadPool &pool, Work work, Done done)
    {
        std::weak_ptr<char> alive = m_alive;
        pool.start([alive, work = std::move(work), done = std::move(done)]() mutable {
            auto result = work();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [alive, result = std::move(result), done]() mutable {
                    if (alive.lock())
                        done(std::move(result));
                },
                Qt::QueuedConnection);
        });
    }

private:
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};
