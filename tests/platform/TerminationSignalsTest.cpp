/*
 * Raises termination signals in the test process itself while a TerminationSignals object lives,
 * and checks that they come out as Qt signals in the order raised.
 */
#include "platform/TerminationSignals.h"

#include "support/EventLoopWait.h"

#include <QList>
#include <csignal>
#include <gtest/gtest.h>

TEST(TerminationSignals, EachRequestToEndArrivesOnTheEventLoop)
{
    ensureQtApplication();
    QList<int> received;
    {
        TerminationSignals watcher;
        // Without the handlers, the first raise would end the test process, so the test must stop
        // here.
        ASSERT_TRUE(watcher.installed());
        QObject::connect(&watcher, &TerminationSignals::terminationRequested,
                         [&](int signalNumber) { received << signalNumber; });
        for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT})
            ::raise(signalNumber);
        // Delivery needs the event loop to run.
        EXPECT_TRUE(waitUntil([&] { return received.size() == 3; }));
    }
    EXPECT_EQ(received, (QList<int>{SIGTERM, SIGHUP, SIGINT}));
    // Afterwards the defaults are back.
    struct sigaction current = {};
    ::sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}
