#pragma once

#include <QtGlobal>
#include <atomic>
#include <mutex>

class BackendReader;

// The store's handle on the running backend process. The process object itself lives on the
// reader's thread; this handle only reads what the reader published and asks it to terminate.
// Shared between the two threads.
class BackendProcess
{
public:
    // The child's process id once it has started, else 0.
    qint64 pid() const { return m_pid.load(); }
    // True until the child has exited (or failed to start).
    bool isRunning() const { return m_running.load(); }
    // Sends SIGTERM to the child. Only a terminate sent through here counts as a stop; any other
    // signal that ends the child is a crash.
    void terminate();
    bool terminateRequested() const { return m_terminateRequested.load(); }

private:
    friend class BackendReader;

    std::atomic<qint64> m_pid = 0;
    std::atomic<bool> m_running = true;
    std::atomic<bool> m_terminateRequested = false;
    // The reader while it exists; it clears this under the mutex as it goes away.
    std::mutex m_readerMutex;
    BackendReader *m_reader = nullptr;
};
