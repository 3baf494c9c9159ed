#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>
#include <functional>

// The QCoreApplication of a test program that needs an event loop; made on first use.
inline void ensureQtApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "kestrela-tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// Runs the event loop until `done` holds or `timeoutMs` passed; answers whether `done` held.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = 10000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Lets every task of `pool` end, then delivers what they handed to the main thread; answers whether
// the pool was done within `timeoutMs`.
inline bool waitPoolResults(QThreadPool &pool = *QThreadPool::globalInstance(), int timeoutMs = 10000)
{
    if (!pool.waitForDone(timeoutMs))
        return false;
    QCoreApplication::sendPostedEvents();
    return true;
}
