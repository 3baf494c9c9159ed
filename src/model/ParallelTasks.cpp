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
        instance.setMaxThreadCount(std::max(2, std::min(4, QThread::idealThreadCount() - 1)));
        return true;
    }();
    Q_UNUSED(configured);
    return instance;
}

} // namespace

void ParallelTasks::run(std::initializer_list<std::function<void()>> tasks)
{
    if (tasks.size() == 0)
        return;
    std::latch done(std::ptrdiff_t(tasks.size()));
    std::vector<std::unique_ptr<QRunnable>> queued;
    const std::function<void()> *last = tasks.end() - 1;
    for (const std::function<void()> *task = tasks.begin(); task != last; ++task) {
        QRunnable *runnable = QRunnable::create([task, &done] {
            (*task)();
            done.count_down();
        });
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
