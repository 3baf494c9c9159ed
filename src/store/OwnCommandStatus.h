#pragma once

#include <QObject>
#include <QString>

class Store;

// What a window's own status row says of the command the window sent: the store's status while that
// command waits and runs, then the text it ended with, kept until the window sends another. The work
// that follows it (a reading of the shown photo's metadata, an automatic check) reports on the main
// window's status line; in the row of a window that covers that line it would replace, a few seconds
// later, what the user's own command did.
class OwnCommandStatus : public QObject
{
    Q_OBJECT
public:
    explicit OwnCommandStatus(Store &store, QObject *parent = nullptr);

    // The window is about to send `command` (its name, the first argument).
    void sent(const QString &command);
    // Whether the window sent one: the row is shown from then on.
    bool shown() const { return m_phase != Phase::none; }
    const QString &text() const { return m_text; }

Q_SIGNALS:
    void changed();

private:
    enum class Phase
    {
        none,
        waiting,
        running,
        ended,
    };

    void follow();

    Store &m_store;
    QString m_command;
    Phase m_phase = Phase::none;
    QString m_text;
};
