/*
 * One table pairs a command and a store state with the decision expected from
 * `CommandQueueRules::decide`. Decisions are compared whole, so a field left out of an expected
 * value must come back with its default, and a bare `{}` stands for a command that is dropped
 * without further effect. The states are constants that small helpers copy and vary, and `PrintTo`
 * makes a failed comparison readable.
 */
#include "store/CommandQueueRules.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using Decision = CommandQueueDecision;
using Placement = CommandQueueDecision::Placement;

void PrintTo(const CommandQueueDecision &decision, std::ostream *out)
{
    // Indexed by the numeric value of the placement, so the names must stay in the order of the
    // enumerators; a new placement needs its name here too.
    static const char *const placements[] = {"start", "hold", "enqueue", "merge", "drop"};
    *out << placements[int(decision.placement)] << " replacing [";
    // These are positions in the waiting queue, not ids or commands.
    for (const qsizetype position : decision.replacedQueued)
        *out << position << ' ';
    *out << "] key " << decision.pendingKey.value_or(QStringLiteral("-")).toStdString() << " stale "
         << decision.suggestionsNeedRefresh << " resume " << decision.resumeFileSync << " yield "
         << decision.yieldFileSync << " terminate " << decision.terminateRunning;
}

namespace {

const CommandQueueState idle;
const CommandQueueState recycling{.recycling = true};
const CommandQueueState foregroundRuns{.processStarted = true, .processRunning = true};
// The three background states share `syncing` and differ in one flag, which decides how a
// foreground command interrupts them: a synchronisation is asked to yield, a refresh is terminated
// and marked stale, and a flush, with neither flag set, is just terminated.
const CommandQueueState syncRuns{
    .processStarted = true, .processRunning = true, .runningFileSync = true, .syncing = true};
const CommandQueueState refreshRuns{
    .processStarted = true, .processRunning = true, .refreshingSuggestions = true, .syncing = true};
const CommandQueueState flushRuns{.processStarted = true, .processRunning = true, .syncing = true};

// The state is taken by value, so the shared constants above stay as they are.
CommandQueueState with(CommandQueueState state, QSet<QString> pending, QList<QStringList> queued = {})
{
    state.pendingDecisionIDs = std::move(pending);
    state.queued = std::move(queued);
    return state;
}

// The process has exited; the store has not handled its end yet.
CommandQueueState exited(CommandQueueState state)
{
    // `processStarted` stays true, so the store still counts as busy: a new command is queued and
    // not started, but there is nothing left to terminate.
    state.processRunning = false;
    return state;
}

} // namespace

TEST(CommandQueueRules, DecidesWhatBecomesOfACommand)
{
    // `fromQueue` comes last and has a default, so just the case of a command leaving the queue
    // has to name it.
    struct Case
    {
        const char *name;
        QStringList command;
        CommandQueueState state;
        Decision decision;
        bool fromQueue = false;
    };
    // Its pending key is "F", the first argument after the command name.
    const QStringList accept = {"accept-suggestion", "F", "P"};
    // The positions matter: metadata requests stand at 0 and 3, a preview at 1 and an unrelated
    // command at 2. A new metadata request therefore replaces {0, 3}, a new preview {1}, and
    // "undo" keeps its place.
    const QList<QStringList> metadataQueue = {
        {"metadata", "p1"}, {"metadata-preview", "p1"}, {"undo"}, {"metadata", "p2"}};
    // Several cases fix the order of the checks. With F pending and photos being moved, the
    // decision is held and not dropped, so the hold is tested before the duplicate. A decision
    // taken from the queue has its own key pending already, so the duplicate check must not apply
    // to it, or it would never start.
    const QList<Case> cases = {
        {"an idle store starts", {"undo"}, idle, {.placement = Placement::start}},
        {"an idle store starts a background command", {"sync-files"}, idle, {.placement = Placement::start}},
        {"a decision under way drops its twin", accept, with(idle, {"F"}), {}},
        {"a queued decision starts though its key is pending",
         accept,
         with(idle, {"F"}),
         {.placement = Placement::start},
         true},
        {"a decision on a canonically equivalent id is the same decision",
         {"ignore", "f\u0438\u0306"},
         with(foregroundRuns, {"f\u0439"}),
         {}},
        {"the same person's review and rejection share a key",
         {"reject-group-pending", "P1", "@/x"},
         with(foregroundRuns, {"group:P1"}),
         {}},

        {"moving photos holds a foreground command", {"undo"}, recycling, {.placement = Placement::hold}},
        {"the hold comes before the duplicate check",
         accept,
         with(recycling, {"F"}),
         {.placement = Placement::hold}},
        {"the empty command is held", {}, recycling, {.placement = Placement::hold}},
        {"a held refresh only marks the proposals stale",
         {"refresh-suggestions", "auto"},
         recycling,
         {.suggestionsNeedRefresh = true}},
        {"a held synchronisation is remembered", {"sync-files"}, recycling, {.resumeFileSync = true}},
        {"a held flush is remembered as a synchronisation",
         {"annotations-flush"},
         recycling,
         {.resumeFileSync = true}},
        {"the end of a trash plan starts while photos are moved",
         {"photo-trash-finish", "t1"},
         recycling,
         {.placement = Placement::start}},

        {"a decision waits and becomes pending",
         accept,
         foregroundRuns,
         {.placement = Placement::enqueue, .pendingKey = "F"}},
        {"a foreground command waits", {"undo"}, foregroundRuns, {.placement = Placement::enqueue}},
        {"the empty command waits", {}, foregroundRuns, {.placement = Placement::enqueue}},
        {"metadata replaces the waiting metadata requests",
         {"metadata", "p3"},
         with(foregroundRuns, {}, metadataQueue),
         {.placement = Placement::merge, .replacedQueued = {0, 3}}},
        {"a metadata preview replaces only previews",
         {"metadata-preview", "p4"},
         with(foregroundRuns, {}, metadataQueue),
         {.placement = Placement::merge, .replacedQueued = {1}}},
        {"metadata with nothing of its kind waiting",
         {"metadata", "p3"},
         foregroundRuns,
         {.placement = Placement::merge}},
        {"a user's synchronisation meeting a command is remembered",
         {"sync-files"},
         foregroundRuns,
         {.resumeFileSync = true}},
        {"a synchronisation meeting a synchronisation is dropped", {"sync-files", "auto"}, syncRuns, {}},
        {"a refresh meeting a command is dropped", {"refresh-suggestions", "auto"}, foregroundRuns, {}},
        {"a flush meeting a command is dropped", {"annotations-flush"}, foregroundRuns, {}},

        {"a running synchronisation is asked to yield",
         {"undo"},
         syncRuns,
         {.placement = Placement::enqueue, .yieldFileSync = true}},
        {"a running refresh is cut short and marked to run again",
         {"undo"},
         refreshRuns,
         {.placement = Placement::enqueue, .suggestionsNeedRefresh = true, .terminateRunning = true}},
        {"a refresh that has exited is only marked",
         {"undo"},
         exited(refreshRuns),
         {.placement = Placement::enqueue, .suggestionsNeedRefresh = true}},
        {"a running flush is cut short",
         {"undo"},
         flushRuns,
         {.placement = Placement::enqueue, .terminateRunning = true}},
        {"a flush that has exited is left to end",
         {"undo"},
         exited(flushRuns),
         {.placement = Placement::enqueue}},
        {"a decision during a synchronisation waits and asks it to yield",
         accept,
         syncRuns,
         {.placement = Placement::enqueue, .pendingKey = "F", .yieldFileSync = true}},
        {"a metadata request cuts a flush short",
         {"metadata", "p1"},
         flushRuns,
         {.placement = Placement::merge, .terminateRunning = true}},
    };
    for (const Case &c : cases) {
        // The case name is added to the message because all cases fail on this same line.
        EXPECT_EQ(CommandQueueRules::decide(BackendCommand(c.command), c.fromQueue, c.state), c.decision)
            << c.name;
    }
}
