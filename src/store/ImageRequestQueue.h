#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The order in which waiting picture loads run, and which ones are no longer wanted. Every load waits
// for one or more requesters (views): a load runs only while somebody still waits for it, and the most
// pressing request decides its turn: pictures on show before those a view expects to show next, then
// the earlier request, then the requester's own order. A requester that says afresh what it shows
// replaces everything it asked before, so a fast scroll leaves only the last screen waiting. Running
// loads are never taken back; whoever still waits for one is answered when it ends.
// Plain bookkeeping without threads: the image cache keeps it under its lock.
class ImageRequestQueue
{
public:
    // A view's identity; never dereferenced.
    using Requester = const void *;
    enum class Urgency
    {
        shown,
        ahead
    };

    struct Load
    {
        QString key;
        QString path;
        int max = 0;
        bool operator==(const Load &) const = default;
    };
    struct Wish
    {
        Load load;
        Urgency urgency = Urgency::shown;
    };

    // Replaces every request of `requester` by `wishes`, the most pressing first (a key listed twice
    // counts at its first place).
    void show(Requester requester, const QList<Wish> &wishes);
    // One more load `requester` waits for, after everything asked before; its other requests stay.
    void add(Requester requester, const Load &load);
    // Drops every request of `requester`; waiting loads that nobody else wants are dropped with them.
    void withdraw(Requester requester);
    // Drops every waiting load; running ones still end.
    void clear();

    // The most pressing waiting load, which now counts as running; none when nothing waits.
    std::optional<Load> take();
    // The running load of `key` ended: the requesters still waiting for it, in no particular order.
    QList<Requester> finish(const QString &key);

    // The keys of the waiting loads in the order they would run.
    QStringList waiting() const;
    qsizetype waitingCount() const;
    bool isRunning(const QString &key) const;

private:
    struct Turn
    {
        Urgency urgency;
        quint64 generation;
        qsizetype position;
        auto operator<=>(const Turn &) const = default;
    };
    struct Entry
    {
        Load load;
        QHash<Requester, Turn> requesters;
        bool running = false;
        Turn turn() const;
    };

    void attach(Requester requester, const Load &load, Turn turn);
    void detach(Requester requester, const QString &key);
    // Drops `key` from what `requester` waits for, leaving the load alone.
    void forget(Requester requester, const QString &key);

    QHash<QString, Entry> m_entries;
    QHash<Requester, QSet<QString>> m_keysOf;
    quint64 m_nextGeneration = 0;
};
