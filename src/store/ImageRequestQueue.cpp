/*
 * Keeps two indexes in step: loads by key, each with its requesters and their turns, and for each
 * requester the keys it waits for. `attach` and `detach` change only the load side, so their
 * callers update the requester side themselves; `forget` does the reverse. `take` marks a load as
 * running but leaves its entry in place until `finish` removes it.
 */
#include "store/ImageRequestQueue.h"

#include <algorithm>

ImageRequestQueue::Turn ImageRequestQueue::Entry::turn() const
{
    // Needs at least one requester, since the smallest turn is dereferenced. A waiting entry has
    // one because `detach` erases it with its last requester; a running entry may have none, so
    // callers skip those first.
    return *std::min_element(requesters.cbegin(), requesters.cend());
}

void ImageRequestQueue::show(Requester requester, const QList<Wish> &wishes)
{
    const quint64 generation = m_nextGeneration++;
    QSet<QString> keys;
    keys.reserve(wishes.size());
    for (const Wish &wish : wishes)
        keys.insert(wish.load.key);
    // Keys that are also in the new list are not detached, so their entries survive and `attach`
    // only renews this requester's turn.
    for (const QString &key : m_keysOf.value(requester))
        if (!keys.contains(key))
            detach(requester, key);
    // Filled again to skip repeats, its size serving as the position: keys a, b, a give a position
    // 0, b position 1, and the second a is skipped.
    keys.clear();
    for (const Wish &wish : wishes) {
        if (keys.contains(wish.load.key))
            continue;
        attach(requester, wish.load, {wish.urgency, generation, keys.size()});
        keys.insert(wish.load.key);
    }
    if (keys.isEmpty())
        m_keysOf.remove(requester);
    else
        m_keysOf.insert(requester, keys);
}

void ImageRequestQueue::add(Requester requester, const Load &load)
{
    QSet<QString> &keys = m_keysOf[requester];
    if (keys.contains(load.key))
        return;
    keys.insert(load.key);
    // Behind every earlier `shown` request, yet before all `ahead` ones, because urgency is
    // compared before generation.
    attach(requester, load, {Urgency::shown, m_nextGeneration++, 0});
}

void ImageRequestQueue::withdraw(Requester requester)
{
    for (const QString &key : m_keysOf.take(requester))
        detach(requester, key);
}

void ImageRequestQueue::clear()
{
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        if (entry->running) {
            ++entry;
            continue;
        }
        // Only the requester side is cleared here; `detach` would erase the entry under the
        // iterator when its last requester goes.
        for (auto requester = entry->requesters.cbegin(); requester != entry->requesters.cend(); ++requester)
            forget(requester.key(), entry.key());
        entry = m_entries.erase(entry);
    }
}

std::optional<ImageRequestQueue::Load> ImageRequestQueue::take()
{
    Entry *next = nullptr;
    std::optional<Turn> nextTurn;
    for (Entry &entry : m_entries) {
        if (entry.running)
            continue;
        const Turn turn = entry.turn();
        if (!nextTurn || turn < *nextTurn) {
            next = &entry;
            nextTurn = turn;
        }
    }
    if (!next)
        return std::nullopt;
    next->running = true;
    return next->load;
}

QList<ImageRequestQueue::Requester> ImageRequestQueue::finish(const QString &key)
{
    const auto entry = m_entries.constFind(key);
    if (entry == m_entries.cend())
        return {};
    // Copied before the erase ends the entry; empty when everybody withdrew while the load ran.
    const QList<Requester> requesters = entry->requesters.keys();
    m_entries.erase(entry);
    for (Requester requester : requesters)
        forget(requester, key);
    return requesters;
}

QStringList ImageRequestQueue::waiting() const
{
    QList<const Entry *> entries;
    for (const Entry &entry : m_entries)
        if (!entry.running)
            entries.append(&entry);
    std::sort(entries.begin(), entries.end(),
              [](const Entry *a, const Entry *b) { return a->turn() < b->turn(); });
    QStringList keys;
    for (const Entry *entry : entries)
        keys.append(entry->load.key);
    return keys;
}

qsizetype ImageRequestQueue::waitingCount() const
{
    return std::count_if(m_entries.cbegin(), m_entries.cend(),
                         [](const Entry &entry) { return !entry.running; });
}

bool ImageRequestQueue::isRunning(const QString &key) const
{
    const auto entry = m_entries.constFind(key);
    return entry != m_entries.cend() && entry->running;
}

void ImageRequestQueue::attach(Requester requester, const Load &load, Turn turn)
{
    auto entry = m_entries.find(load.key);
    if (entry == m_entries.end())
        entry = m_entries.insert(load.key, Entry{load, {}, false});
    entry->requesters.insert(requester, turn);
}

void ImageRequestQueue::detach(Requester requester, const QString &key)
{
    const auto entry = m_entries.find(key);
    if (entry == m_entries.end())
        return;
    entry->requesters.remove(requester);
    // A running load stays until it ends, so a view asking for it again waits for it, not for a second one.
    if (entry->requesters.isEmpty() && !entry->running)
        m_entries.erase(entry);
}

void ImageRequestQueue::forget(Requester requester, const QString &key)
{
    const auto keys = m_keysOf.find(requester);
    if (keys == m_keysOf.end())
        return;
    keys->remove(key);
    if (keys->isEmpty())
        m_keysOf.erase(keys);
}
