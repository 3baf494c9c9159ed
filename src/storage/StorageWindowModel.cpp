/*
 * Keeps the edits and ticks made in the window apart from the report the store holds, and turns
 * them into store commands. shown() and reportChanged() compare the store's report with the policy
 * and token seen last, so edits and ticks are touched only when that part of the report differs.
 * Whether a control is enabled is worked out from the report, the ticks and the store's state on
 * each call, and nothing of it is cached.
 */
#include "storage/StorageWindowModel.h"

#include "storage/BackupPolicyRules.h"
#include "storage/ManualBackupRules.h"
#include "storage/StorageCleanup.h"
#include "store/BackendProtocol.h"
#include "store/Store.h"

namespace {

std::optional<StoragePolicy> policyOf(const std::optional<StorageInfo> &report)
{
    return report ? std::optional(report->policy) : std::nullopt;
}

std::optional<QString> tokenOf(const std::optional<StorageInfo> &report)
{
    return report ? std::optional(report->token) : std::nullopt;
}

} // namespace

StorageWindowModel::StorageWindowModel(Store &store)
    : m_store(store), m_policy(BackupPolicyRules::initialPolicy())
{
}

const std::optional<StorageInfo> &StorageWindowModel::report() const
{
    return m_store.storageInfo();
}

void StorageWindowModel::shown()
{
    m_seenPolicy = policyOf(report());
    m_seenToken = tokenOf(report());
    // With no report yet the editor keeps the policy it has, at first initialPolicy(), until
    // reportChanged() brings one.
    if (m_seenPolicy)
        m_policy = *m_seenPolicy;
    m_store.run({Command::storageInfo});
}

void StorageWindowModel::reportChanged()
{
    // The comparison is with the policy last seen, not with the edited one. If 5 copies were seen
    // and the user typed 8, another report with 5 leaves the 8 alone, while a report with 6
    // replaces it.
    if (const auto policy = policyOf(report()); policy != m_seenPolicy) {
        m_seenPolicy = policy;
        if (policy)
            m_policy = *policy;
    }
    // When the report disappears, the empty token is remembered but the ticks stay; they are
    // pruned once a report with a listing arrives.
    if (const auto token = tokenOf(report()); token != m_seenToken) {
        m_seenToken = token;
        if (report())
            m_selected = StorageCleanup::forListing(m_selected, *report());
    }
}

void StorageWindowModel::setMaxCopies(qint64 copies)
{
    m_policy.maxCopies = BackupPolicyRules::clampedCopies(copies);
}

bool StorageWindowModel::commandsEnabled() const
{
    return !m_store.busy() && !m_store.syncing();
}

bool StorageWindowModel::limitsEnabled() const
{
    // Before the first report there is no policy in force to compare with, so the limits can be
    // edited, though saveEnabled() still refuses to save.
    return !report() || BackupPolicyRules::limitsEnabled(m_policy, report()->policy);
}

bool StorageWindowModel::saveEnabled() const
{
    return report() &&
           BackupPolicyRules::saveEnabled(m_policy, report()->policy, m_store.busy(), m_store.syncing());
}

void StorageWindowModel::refresh()
{
    m_userCommandSent = true;
    m_store.run({Command::storageInfo});
}

void StorageWindowModel::optimize()
{
    m_userCommandSent = true;
    m_store.run({Command::storageOptimize});
}

void StorageWindowModel::savePolicy()
{
    m_userCommandSent = true;
    m_store.run(BackupPolicyRules::saveCommand(m_policy));
}

void StorageWindowModel::setTicked(const QString &id, bool ticked)
{
    if (ticked)
        m_selected.insert(id);
    else
        m_selected.remove(id);
}

void StorageWindowModel::selectAvailable()
{
    m_selected = StorageCleanup::withAvailable(m_selected, rows());
}

void StorageWindowModel::setShowOriginals(bool shown)
{
    if (shown == m_showOriginals)
        return;
    m_showOriginals = shown;
    // chosen() does not look at m_showOriginals, so ticks left on hidden originals would still go
    // into the clean-up.
    if (!shown)
        m_selected = StorageCleanup::withoutOriginals(m_selected, report());
}

QList<StorageEntry> StorageWindowModel::rows() const
{
    return StorageCleanup::rows(report(), m_showOriginals);
}

QList<StorageEntry> StorageWindowModel::chosen() const
{
    return StorageCleanup::chosen(report(), m_selected);
}

bool StorageWindowModel::cleanupEnabled() const
{
    return StorageCleanup::cleanupEnabled(chosen(), m_store.busy(), m_store.syncing());
}

void StorageWindowModel::cleanUp()
{
    if (!report())
        return;
    QStringList ids;
    for (const StorageEntry &entry : chosen())
        ids.append(entry.id);
    // The call stands left of || so that it runs even when the flag is already true; the other way
    // round, a second clean-up would be skipped. A refused call does not clear the flag.
    m_userCommandSent = m_store.cleanUpStorage(*report(), ids) || m_userCommandSent;
    m_selected.clear();
}

void StorageWindowModel::setManualTicked(const QString &id, bool ticked)
{
    if (ticked)
        m_selectedManual.insert(id);
    else
        m_selectedManual.remove(id);
}

bool StorageWindowModel::forgetEnabled() const
{
    return ManualBackupRules::forgetEnabled(m_selectedManual, m_store.busy());
}

bool StorageWindowModel::registerEnabled() const
{
    return ManualBackupRules::registerEnabled(m_store.busy(), m_store.syncing());
}

void StorageWindowModel::forgetManual()
{
    if (m_selectedManual.isEmpty())
        return;
    m_userCommandSent =
        m_store.runIDs(Command::forgetManualBackups, ManualBackupRules::forgetIDs(m_selectedManual)) ||
        m_userCommandSent;
    m_selectedManual.clear();
}

void StorageWindowModel::registerBackup()
{
    m_store.folder(ManualBackupRules::panelTitle(), QStringLiteral("Открыть"), QString(),
                   [this](const QString &folder) {
                       // Set only when a folder comes back, so opening the panel does not by
                       // itself bring up the status line.
                       m_userCommandSent = true;
                       m_store.run({Command::registerBackup, folder});
                   });
}
