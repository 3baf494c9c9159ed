#pragma once

#include "store/TimerSource.h"

#include <memory>

class Store;
struct StoreSetup;

// The store's delayed work, each a `PendingTimer` of the setup's timer source (holding one is what
// "scheduled" means): writing the portable annotation files a while after the last change, refreshing
// the name proposals once the user's decisions have settled, and giving the replaced catalogs' free
// memory back to the system once catalogs stop coming. Each runs only when the store is idle by then.
class StoreSchedules
{
public:
    StoreSchedules(Store &store, const StoreSetup &setup);

    // The backend has annotation changes not yet written to the portable files.
    bool annotationsPending() const { return m_annotationsPending; }
    void setAnnotationsPending(bool pending) { m_annotationsPending = pending; }
    bool suggestionsNeedRefresh() const { return m_suggestionsNeedRefresh; }
    void setSuggestionsNeedRefresh(bool needed) { m_suggestionsNeedRefresh = needed; }
    // The refresh runs as soon as the store is idle instead of after the usual delay.
    bool suggestionsRefreshOnIdle() const { return m_suggestionsRefreshOnIdle; }
    void setSuggestionsRefreshOnIdle(bool onIdle) { m_suggestionsRefreshOnIdle = onIdle; }
    bool annotationFlushScheduled() const { return m_annotationTimer != nullptr; }
    bool suggestionsRefreshScheduled() const { return m_refreshTimer != nullptr; }

    // A command starts: the annotation flush waits for its end, and behind a foreground command the
    // proposals wait too.
    void commandStarted(bool background);
    void scheduleAnnotations();
    void scheduleSuggestions();
    // The user left the review of a person: stale proposals are refreshed as soon as the store is idle.
    void finishPersonReview();
    void scheduleMemoryRelease();

private:
    void flushAnnotationsWhenDue();
    void refreshSuggestionsWhenDue();
    void releaseMemoryWhenQuiet();

    Store &m_store;
    const StoreSetup &m_setup;
    bool m_annotationsPending = false;
    bool m_suggestionsNeedRefresh = false;
    bool m_suggestionsRefreshOnIdle = false;
    std::unique_ptr<PendingTimer> m_annotationTimer;
    std::unique_ptr<PendingTimer> m_refreshTimer;
    std::unique_ptr<PendingTimer> m_memoryReleaseTimer;
};
