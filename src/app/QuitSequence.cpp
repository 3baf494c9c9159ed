#include "app/QuitSequence.h"

#include "store/BackendCommand.h"
#include "store/Store.h"

QuitSequence::QuitSequence(TimerSource &timers, QObject *parent) : QObject(parent), m_timers(timers) {}

QuitSequence::~QuitSequence() = default;

void QuitSequence::request(Store *store)
{
    if (m_running)
        return;
    m_running = true;
    m_store = store;
    m_stoppedProcess = nullptr;
    if (m_store) {
        for (auto signal : {&Store::busyChanged, &Store::syncingChanged, &Store::recyclingChanged,
                            &Store::copyingPhotosChanged})
            m_storeConnections << connect(m_store, signal, this, &QuitSequence::advance);
    }
    advance();
}

void QuitSequence::advance()
{
    if (!m_running)
        return;
    QuitState state;
    if (m_store) {
        state.processRunning = m_store->process() != nullptr;
        state.recycling = m_store->recycling();
        state.copyingPhotos = m_store->copyingPhotos();
        state.runningCommandFinishesFirst =
            state.processRunning && BackendCommand({m_store->runningCommand()}).row().finishedBeforeQuit;
    }
    switch (nextQuitStep(state)) {
    case QuitStep::waitForFiles:
        m_store->setStatus(QStringLiteral("Kestrela закроется, когда закончится работа с файлами."));
        // The end of the finishing command is announced before the store lets its process go.
        if (!m_poll)
            m_poll = m_timers.start(pollInterval, true, [this] { advance(); });
        return;
    case QuitStep::stopCommand:
        if (!m_limit)
            m_limit = m_timers.start(stopLimit, false, [this] { finish(); });
        if (m_store->process() != m_stoppedProcess) {
            m_stoppedProcess = m_store->process();
            m_store->terminateProcess();
        }
        // The end of the process arrives through the store; look again shortly in any case.
        if (!m_poll)
            m_poll = m_timers.start(pollInterval, true, [this] { advance(); });
        return;
    case QuitStep::quit:
        finish();
        return;
    }
}

void QuitSequence::finish()
{
    if (!m_running)
        return;
    // Reset first: what `finished` sets off may ask to quit again when the program did not end.
    m_running = false;
    for (const QMetaObject::Connection &connection : std::as_const(m_storeConnections))
        disconnect(connection);
    m_storeConnections.clear();
    m_poll.reset();
    m_limit.reset();
    Q_EMIT finished();
}
