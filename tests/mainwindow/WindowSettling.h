#pragma once

#include "mainwindow/MainWindowContent.h"
#include "store/Store.h"
#include "support/EventLoopWait.h"
#include "window/MainWindowController.h"

#include <QThreadPool>

// Whether everything the last action in `content`'s window started has ended within `timeoutMs`: no
// backend command runs or waits, the pool's work is done and its results delivered, and the
// inspector's delayed read is not pending, since each of these may start a command of its own once
// it comes. Waited for as events, whatever the machine's load.
inline bool settleWindow(Store &store, MainWindowContent &content, int timeoutMs = 600000)
{
    const QTimer &inspectorRead = content.controller().view().shares().inspectorReadTask;
    const auto quiet = [&] { return !store.process() && !store.busy() && !inspectorRead.isActive(); };
    return waitUntil(
        [&] {
            if (!quiet() || !QThreadPool::globalInstance()->waitForDone(0))
                return false;
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            return quiet();
        },
        timeoutMs);
}
