/*
 * Holds back three kinds of follow-up work, each behind a one-shot timer. The schedule methods
 * start the timers, and when one fires its callback checks the conditions again, because a command
 * may have begun during the delay. A flush or refresh that finds the store busy gives up but
 * leaves its flag set for a later schedule call, while the memory release schedules itself again.
 */
#include "store/StoreSchedules.h"

#include "store/BackendProtocol.h"
#include "store/Store.h"

#include <QThreadPool>

StoreSchedules::StoreSchedules(Store &store, const StoreSetup &setup) : m_store(store), m_setup(setup) {}

void StoreSchedules::commandStarted(bool background)
{
    // A refresh coming due during a background command does nothing and stays needed.
    if (!background)
        m_refreshTimer.reset();
    m_annotationTimer.reset();
}

void StoreSchedules::scheduleAnnotations()
{
    // Dropped before the checks, so a call also cancels a flush no longer wanted. With a 3000 ms
    // delay, calls at 0 and 2000 ms flush at 5000 ms.
    m_annotationTimer.reset();
    if (!m_setup.syncPreferences->portableAnnotations() || !m_annotationsPending)
        return;
    m_annotationTimer =
        m_setup.timers->start(m_setup.annotationFlushDelay, false, [this] { flushAnnotationsWhenDue(); });
}

void StoreSchedules::flushAnnotationsWhenDue()
{
    m_annotationTimer.reset();
    if (m_setup.syncPreferences->portableAnnotations() && m_annotationsPending && !m_store.process() &&
        !m_store.recycling())
        m_store.run({Command::annotationsFlush});
}

void StoreSchedules::scheduleSuggestions()
{
    if (!m_suggestionsNeedRefresh || !m_store.pendingDecisionIDs().isEmpty())
        return;
    const std::chrono::milliseconds delay =
        m_suggestionsRefreshOnIdle ? std::chrono::milliseconds(0) : m_setup.suggestionsRefreshDelay;
    m_refreshTimer = m_setup.timers->start(delay, false, [this] { refreshSuggestionsWhenDue(); });
}

void StoreSchedules::refreshSuggestionsWhenDue()
{
    m_refreshTimer.reset();
    if (!m_suggestionsNeedRefresh || m_store.process())
        return;
    // Both flags are cleared before the run, so a need noted while the command starts is not
    // wiped.
    m_suggestionsRefreshOnIdle = false;
    m_suggestionsNeedRefresh = false;
    m_store.run({Command::refreshSuggestions, Argument::automatic});
}

void StoreSchedules::finishPersonReview()
{
    if (m_suggestionsNeedRefresh || !m_store.pendingDecisionIDs().isEmpty()) {
        // Stays set even if scheduleSuggestions() returns early for pending decisions, so a later
        // call still uses the zero delay.
        m_suggestionsRefreshOnIdle = true;
        scheduleSuggestions();
    }
}

void StoreSchedules::scheduleMemoryRelease()
{
    m_memoryReleaseTimer =
        m_setup.timers->start(m_setup.memoryReleaseDelay, false, [this] { releaseMemoryWhenQuiet(); });
}

void StoreSchedules::releaseMemoryWhenQuiet()
{
    // A running command may well end with a catalog that would take the pages again.
    if (m_store.process()) {
        scheduleMemoryRelease();
        return;
    }
    m_memoryReleaseTimer.reset();
    QThreadPool::globalInstance()->start(m_setup.releaseFreeMemory);
}
