#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What the store needs to know about one backend command (a list of texts whose first element is
// the command name) before it queues or starts it. Pure rules, no state.
class BackendCommand
{
public:
    explicit BackendCommand(QStringList arguments) : m_arguments(std::move(arguments)) {}

    const QStringList &arguments() const { return m_arguments; }
    // The command name, or the empty text for the empty command.
    QString name() const { return m_arguments.isEmpty() ? QString() : m_arguments.first(); }
    bool is(QStringView commandName) const
    {
        return !m_arguments.isEmpty() && m_arguments.first() == commandName;
    }

    // The key of a face or person decision; while it is pending, a second command with the same key
    // is dropped. The id in it is in composed form, so canonically equivalent ids give one key.
    std::optional<QString> decisionKey() const;

    // "sync-files", "refresh-suggestions" and "annotations-flush" run in the background; every
    // other command, the empty one included, is a foreground command.
    bool isBackground() const;

    // Work the store starts by itself (a file check or name proposals asked for with "auto", the
    // annotation flush) and readings of a file's metadata: what they report follows the result of the
    // last command on the status line rather than replacing it at once (`StatusHold`).
    bool isFollowUp() const;

    // Background commands that run at a lower CPU priority so the user's machine stays responsive.
    bool runsAtUtilityPriority() const;

    // The status line shown when the command starts, or none when the command leaves it alone.
    std::optional<QString> startStatus() const;
    // The start of the status line of a background command that did not finish; its reason follows.
    QString backgroundFailurePrefix() const;

private:
    QStringList m_arguments;
};
