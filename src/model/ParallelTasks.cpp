/*
 * Shares tasks between a private thread pool and the calling thread, with a latch that counts down
 * once for each finished task, whichever thread ran it. The queued tasks refer to the caller's
 * functions and to the latch by address, so run() must not return before the count is zero.
 */
#include "model/ParallelTasks.h"

#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <latch>
#include <memory>
#include <vector>

namespace {

// A pool of our own: the global one also serves work that may itself be waiting for us.
QThreadPool &pool()
{
    static QThreadPool instance;
    static const bool configured = [] {
        // Eight cores give min(4, 7) = 4 threads, two cores give max(2, 1) = 2.
        instance.setMaxThreadCount(std::max(2, std::min(4, QThread::idealThreadCount() - 1)));
        return true;
    }();
    Q_UNUSED(configured);
    return instance;
}

} // namespace

void ParallelTasks::run(std::span<const std::function<void()>> tasks)
{
    if (tasks.empty())
        return;
    std::latch done(std::ptrdiff_t(tasks.size()));
    std::vector<std::unique_ptr<QRunnable>> queued;
    const std::function<void()> *last = &tasks.back();
    for (const std::function<void()> *task = tasks.data(); task != last; ++task) {
        QRunnable *runnable = QRunnable::create([task, &done] {
            (*task)();
            done.count_down();
        });
        // The list owns the runnable; if the pool deleted it after running, tryTake() below would
        // get a dangling pointer.
        runnable->setAutoDelete(false);
        queued.emplace_back(runnable);
        pool().start(runnable);
    }
    (*last)();
    done.count_down();
    for (const std::unique_ptr<QRunnable> &runnable : queued) {
        if (pool().tryTake(runnable.get()))
            runnable->run();
    }
    done.wait();
}

void ParallelTasks::forEachPart(int parts, const std::function<void(int)> &body)
{
    std::vector<std::function<void()>> tasks;
    for (int part = 0; part < parts; ++part)
        tasks.emplace_back([&body, part] { body(part); });
    run(tasks);
}
