#include "store/CommandQueueRules.h"

namespace {

using Placement = CommandQueueDecision::Placement;
using Row = BackendCommand::Row;

} // namespace

CommandQueueDecision CommandQueueRules::decide(const BackendCommand &command, bool fromQueue,
                                               const CommandQueueState &state)
{
    CommandQueueDecision decision;
    const std::optional<QString> key = command.decisionKey();
    const bool background = command.isBackground();

    if (state.recycling && !command.row().runsWhileRecycling) {
        // A background command is not kept: a held refresh leaves the proposals stale, any other leaves
        // a file check to run once the files have moved.
        if (!background)
            decision.placement = Placement::hold;
        else if (command.raises(Row::StoreFlag::refreshingSuggestions))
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
    } else if (command.row().merge == Row::Merge::newestOfItsKind) {
        decision.placement = Placement::merge;
        for (qsizetype i = 0; i < state.queued.size(); ++i) {
            if (BackendCommand(state.queued[i]).name() == command.name())
                decision.replacedQueued.append(i);
        }
    } else if (background) {
        // A user's synchronisation that meets a running command is remembered rather than lost.
        decision.resumeFileSync = command.raises(Row::StoreFlag::fileSync) && !state.runningFileSync;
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
