#include "store/CommandQueueRules.h"

namespace {

using Placement = CommandQueueDecision::Placement;

// Only the newest request for each kind of file metadata waits.
bool mergesWithItsKind(const BackendCommand &command)
{
    return command.is(u"metadata") || command.is(u"metadata-preview");
}

} // namespace

CommandQueueDecision CommandQueueRules::decide(const BackendCommand &command, bool fromQueue,
                                               const CommandQueueState &state)
{
    CommandQueueDecision decision;
    const std::optional<QString> key = command.decisionKey();
    const bool background = command.isBackground();

    if (state.recycling && !command.is(u"photo-trash-finish")) {
        if (!background)
            decision.placement = Placement::hold;
        else if (command.is(u"refresh-suggestions"))
            decision.suggestionsNeedRefresh = true;
        else
            decision.resumeFileSync = true;
        return decision;
    }

    if (key && !fromQueue && state.pendingDecisionIDs.contains(*key))
        return decision;

    if (!state.processStarted) {
        decision.placement = Placement::start;
        return decision;
    }

    if (key) {
        decision.placement = Placement::enqueue;
        decision.pendingKey = key;
    } else if (mergesWithItsKind(command)) {
        decision.placement = Placement::merge;
        for (qsizetype i = 0; i < state.queued.size(); ++i) {
            if (BackendCommand(state.queued[i]).is(command.name()))
                decision.replacedQueued.append(i);
        }
    } else if (background) {
        // A user's synchronisation that meets a running command is remembered rather than lost.
        decision.resumeFileSync = command.is(u"sync-files") && !state.runningFileSync;
        return decision;
    } else {
        decision.placement = Placement::enqueue;
    }

    // The waiting foreground command gets the backend as soon as the background work allows.
    decision.yieldFileSync = state.runningFileSync;
    if (state.refreshingSuggestions) {
        decision.suggestionsNeedRefresh = true;
        decision.terminateRunning = state.processRunning;
    }
    if (state.syncing && !state.runningFileSync && !state.refreshingSuggestions && state.processRunning)
        decision.terminateRunning = true;
    return decision;
}
