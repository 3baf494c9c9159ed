#pragma once

#include "model/Photo.h"
#include "model/Root.h"
#include "store/BackgroundWork.h"
#include "store/RootAvailabilityResult.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

// The application's own knowledge of which added folders are reachable. It checks folders off the main
// thread, keeps the latest verified result per folder and the volumes reported unmounted, and lays that
// knowledge over whatever the backend reports. Per-folder tokens drop results of superseded checks.
// Main thread only; the store owns it and publishes what it decides.
class FolderAvailability : public QObject
{
    Q_OBJECT

public:
    // The folders of the catalog the store holds at the moment of asking.
    using RootsSource = std::function<QList<Root>()>;
    // Examines one folder; runs on a background thread.
    using Check = std::function<RootAvailabilityResult(const Root &root)>;

    explicit FolderAvailability(RootsSource roots, QObject *parent = nullptr);

    // Replaces the check of real folders (tests).
    void setCheck(Check check) { m_check = std::move(check); }

    const QSet<QString> &offlineVolumes() const { return m_offlineVolumes; }
    // These two are keyed by the composed folder id, so canonically equivalent ids are one folder.
    const QHash<QString, QUuid> &availabilityChecks() const { return m_availabilityChecks; }
    const QHash<QString, RootAvailabilityResult> &verifiedAvailability() const
    {
        return m_verifiedAvailability;
    }

    // Whether the folder at `folderPath` lies on the volume mounted at `volumePath`: the cleaned folder
    // path equals the volume path or continues it after a "/" (links are not resolved).
    static bool belongs(const QString &folderPath, const QString &volumePath);
    static QString standardized(const QString &path);

    // Checks every folder (no volume) or those on one volume in the background; accepted results arrive
    // through availabilityChecked.
    void refresh(const std::optional<QString> &volume = std::nullopt);

    // Lays `updates` (folder id → online, in any canonically equivalent spelling) over `roots`: a
    // verified result for the same path, identity and mount wins, and folders on unmounted volumes stay
    // offline. Answers whether any folder changed.
    bool overlay(QList<Root> &roots, const QHash<QString, bool> &updates) const;
    // The same two rules for every folder of a newly accepted catalog, whatever the backend reported.
    void carryInto(QList<Root> &roots) const;

    // Notes the volume as unmounted and supersedes running checks of its folders; returns the updates
    // (every folder on it offline) to lay over the catalog.
    QHash<QString, bool> volumeUnmounted(const QString &volume);
    // The volume is back: it leaves the offline set and its folders are checked again.
    void volumeMounted(const QString &volume);
    // Whether any of `roots` lies on the volume.
    static bool holdsFolders(const QList<Root> &roots, const QString &volume);

    // A photo file could not be found or loaded: finds out off the main thread whether its folder is gone
    // (folderGone) or only the file (photoMissing). Nothing happens for a folder already offline.
    void checkUnavailablePhoto(const Photo &photo);

Q_SIGNALS:
    // Accepted results of a check: folder id → online, to be laid over the catalog.
    void availabilityChecked(const QHash<QString, bool> &updates);
    // The folder of a missing photo is gone from disk.
    void folderGone(const QString &rootId);
    // A photo file is gone while its folder exists.
    void photoMissing();

private:
    struct PendingCheck
    {
        Root root;
        QUuid token;
        RootAvailabilityResult result;
    };

    void applyChecks(const QList<PendingCheck> &checks);
    bool liesOnOfflineVolume(const QString &folderPath) const;
    std::optional<bool> verifiedFor(const Root &root) const;

    RootsSource m_roots;
    Check m_check;
    QSet<QString> m_offlineVolumes;
    QHash<QString, QUuid> m_availabilityChecks;
    QHash<QString, RootAvailabilityResult> m_verifiedAvailability;
    // Last: results of checks still running are dropped first when this goes.
    BackgroundWork m_work;
};
