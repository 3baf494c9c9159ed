#pragma once

#include <QFlags>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <span>

// What the store knows of one backend command by its name: plain values, one row per command the
// application sends (BackendCommand.cpp, each named in BackendProtocol.h) and one row that a name
// without a row of its own gets. The queue, its rules, the launch, the decoder, the applier, the
// automatic checks and the quit read these facts; none of them tests a command's name.
struct BackendCommandRow
{
    enum class FollowUp
    {
        never,
        always,
        // When its first argument is "auto": the store asked for it, not the user.
        whenAutomatic,
    };

    enum class Merge
    {
        none,
        // While a process runs, the newest request waits in place of the queued ones of its name.
        newestOfItsKind,
        // A face or person decision: keyed by `decisionPrefix` and its first argument in composed
        // form; while it is pending, a second one with the same key is dropped.
        decision,
    };

    // The store's published flags (and the queue's own) a command raises while it runs.
    enum class StoreFlag
    {
        // A file synchronisation: it runs, yields to the user's commands and is remembered when it
        // cannot run; it gets the synchronisation's options.
        fileSync = 0x1,
        // The background refresh of name proposals: held back or cut short, the proposals go stale.
        refreshingSuggestions = 0x2,
        savingCopy = 0x4,
        restoringCopy = 0x8,
        // The progress bar shows from zero at its start, and a report without counts leaves it.
        countedProgress = 0x10,
    };
    Q_DECLARE_FLAGS(StoreFlags, StoreFlag)

    QLatin1StringView name;
    // Runs without holding the window busy; its failure shows on the status line after
    // `failurePrefix` instead of in an alert.
    bool background = false;
    // What it reports follows the last command's result on the status line (`StatusHold`).
    FollowUp followUp = FollowUp::never;
    // Runs at nice 10, so the user's machine stays responsive.
    bool utilityPriority = false;
    // The numeric libraries get one thread each.
    bool singleThreadedMath = false;
    // Its progress passes at most once per quarter second (`ProgressThrottle`).
    bool throttledProgress = false;
    Merge merge = Merge::none;
    QStringView decisionPrefix = {};
    StoreFlags raises = {};
    // The annotation flush: its start clears `annotationsPending`, a flush killed before it reported
    // raises it again, and its end schedules no further flush.
    bool flushesAnnotations = false;
    // Runs while the application moves photo files; every other command waits for that.
    bool runsWhileRecycling = false;
    // Records photo files the application moved: quitting waits for its end instead of stopping it.
    bool finishedBeforeQuit = false;

    // The status line at its start; when empty, a foreground command shows "Обработка…" and a
    // background one leaves the line alone.
    QStringView startText = {};
    // Shown when it ends answered and cleanly.
    QStringView answeredText = {};
    // Shown when it is killed by a signal.
    QStringView stoppedText = {};
    // Before the reason of a background failure.
    QStringView failurePrefix = {};
    // Killed by a signal: the catalog is listed again and shows this text.
    QStringView interruptedText = {};
    // Its catalog answer without a message leaves the status line to its own reports.
    bool quietCatalogAnswer = false;

    // Ended cleanly, the catalog it brought is checked for missing thumbnails.
    bool checksThumbnails = false;
    // Stopped by the store, the catalog is listed again: not for the listing itself, which would only
    // repeat what was stopped.
    bool listedAgainWhenStopped = true;
    // Its catalog answer has the images of changed photos drawn again even where their stamp stayed.
    bool rotatesImages = false;
    // Its first argument is the listing token of the storage entries sent for clean-up.
    bool cleanupToken = false;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(BackendCommandRow::StoreFlags)

// One backend command (a list of texts whose first element is the command name) with the row of its
// name. Pure rules, no state.
class BackendCommand
{
public:
    using Row = BackendCommandRow;

    explicit BackendCommand(QStringList arguments);

    const QStringList &arguments() const { return m_arguments; }
    // The command name, or the empty text for the empty command.
    QString name() const { return m_arguments.isEmpty() ? QString() : m_arguments.first(); }
    const Row &row() const { return *m_row; }
    bool raises(Row::StoreFlag flag) const { return m_row->raises.testFlag(flag); }

    // Every row with a name, and the row of every other command (the empty one included).
    static std::span<const Row> namedRows();
    static const Row &otherRow();

    // The key of a face or person decision; while it is pending, a second command with the same key
    // is dropped. The id in it is in composed form, so canonically equivalent ids give one key.
    std::optional<QString> decisionKey() const;

    bool isBackground() const { return m_row->background; }
    // Work the store starts by itself (a file check or name proposals asked for with "auto", the
    // annotation flush) and readings of a file's metadata: what they report follows the result of the
    // last command on the status line rather than replacing it at once (`StatusHold`).
    bool isFollowUp() const;
    bool runsAtUtilityPriority() const { return m_row->utilityPriority; }

    // The status line shown when the command starts, or none when the command leaves it alone.
    std::optional<QString> startStatus() const;
    // The start of the status line of a background command that did not finish; its reason follows.
    QString backgroundFailurePrefix() const { return m_row->failurePrefix.toString(); }

private:
    QStringList m_arguments;
    const Row *m_row;
};
