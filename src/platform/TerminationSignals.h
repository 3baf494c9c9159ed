#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the signals that ask a desktop program to end (SIGTERM from the session manager at logout,
// SIGHUP when its terminal or session goes, SIGINT) into a Qt signal on the main thread, so the
// program ends through its own quit sequence instead of being cut off. One per process.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    // Gives the signals their default action back.
    ~TerminationSignals() override;

    // False when the handlers could not be installed (the default actions then stay).
    bool installed() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    void readPending();

    QSocketNotifier *m_notifier = nullptr;
};
