#include "store/OwnCommandStatus.h"

#include "store/Store.h"

#include <QTimer>

OwnCommandStatus::OwnCommandStatus(Store &store, QObject *parent) : QObject(parent), m_store(store)
{
    for (auto signal : {&Store::statusChanged, &Store::busyChanged})
        connect(&store, signal, this, &OwnCommandStatus::follow);
}

void OwnCommandStatus::sent(const QString &command)
{
    m_command = command;
    m_phase = Phase::waiting;
    follow();
}

void OwnCommandStatus::follow()
{
    const QString &running = m_store.runningCommand();
    switch (m_phase) {
    case Phase::none:
    case Phase::ended:
        return;
    case Phase::waiting:
        if (running == m_command)
            m_phase = Phase::running;
        break;
    case Phase::running:
        if (running == m_command)
            break;
        // The command ended. What the store says as it ends (a stop, a failure) comes in this same
        // turn, before any command that follows starts; from the next turn the row keeps what it has.
        QTimer::singleShot(0, this, [this] {
            if (m_phase == Phase::running && m_store.runningCommand() != m_command)
                m_phase = Phase::ended;
        });
        if (!running.isEmpty())
            return;
        break;
    }
    if (m_text == m_store.status())
        return;
    m_text = m_store.status();
    Q_EMIT changed();
}
