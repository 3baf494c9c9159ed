#pragma once

#include "model/StorageInfo.h"
#include "model/StoragePolicy.h"

#include <QSet>
#include <QString>
#include <optional>

class Store;

// The storage window's own state (the edited policy, the ticks of both lists, whether kept
// originals are listed) and what its controls do through the store. It never touches files: every
// change is a backend command, and the window shows whatever report the store publishes next.
class StorageWindowModel
{
public:
    explicit StorageWindowModel(Store &store);

    Store &store() const { return m_store; }
    const std::optional<StorageInfo> &report() const;

    // The window appeared: the editor takes the policy in force, and a fresh report is asked for.
    void shown();
    // The store published a report: a changed policy replaces unsaved edits, a new listing prunes
    // the ticked entries.
    void reportChanged();

    // The policy being edited, and the commands on the catalog's sizes beside it.
    const StoragePolicy &policy() const { return m_policy; }
    void setEnabled(bool enabled) { m_policy.enabled = enabled; }
    void setMaxCopies(qint64 copies);
    void setMaxBytes(qint64 bytes) { m_policy.maxBytes = bytes; }
    bool commandsEnabled() const;
    // The store's status line in the sheet, which covers the main window's: while the store works and,
    // once the user has had the sheet do something, from then on, so what it did is read here.
    bool statusShown() const { return !commandsEnabled() || m_userCommandSent; }
    bool limitsEnabled() const;
    bool saveEnabled() const;
    void refresh();
    void optimize();
    void savePolicy();

    // The ticks of the storage entries and what their clean-up sends.
    const QSet<QString> &selected() const { return m_selected; }
    void setTicked(const QString &id, bool ticked);
    void selectAvailable();
    void clearSelection() { m_selected.clear(); }
    bool showOriginals() const { return m_showOriginals; }
    void setShowOriginals(bool shown);
    QList<StorageEntry> rows() const;
    QList<StorageEntry> chosen() const;
    bool cleanupEnabled() const;
    // Sends the chosen entries with the report's token; the ticks go at once.
    void cleanUp();

    // The ticks of the manual backups, their removal from the list and the registering of another.
    const QSet<QString> &selectedManual() const { return m_selectedManual; }
    void setManualTicked(const QString &id, bool ticked);
    bool forgetEnabled() const;
    bool registerEnabled() const;
    void forgetManual();
    // Asks for a backup folder and registers it.
    void registerBackup();

private:
    Store &m_store;
    StoragePolicy m_policy;
    QSet<QString> m_selected;
    bool m_showOriginals = false;
    QSet<QString> m_selectedManual;
    // The policy and listing token of the last report seen, to tell new ones.
    bool m_userCommandSent = false;
    std::optional<StoragePolicy> m_seenPolicy;
    std::optional<QString> m_seenToken;
};
