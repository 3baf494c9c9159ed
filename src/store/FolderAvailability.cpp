/*
 * Decides which folders are online from background checks, volumes reported unmounted and the
 * values callers pass in. `refresh` stamps each folder with a new token and checks it in the
 * background; `applyChecks` keeps the results whose token and folder record are still current,
 * stores them and emits them. `overlay` and `carryInto` read the stored results back, and an
 * unmounted volume overrules them.
 */
#include "store/FolderAvailability.h"

#include "model/CanonicalText.h"
#include "model/IdMap.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

// Whether a result was had for the folder as it is recorded now: the same path, identity and mount.
bool sameFolder(const RootAvailabilityResult &result, const Root &root)
{
    return result.path == root.path && result.volume == root.volume && result.mount == root.mount;
}

// The pointer leads into `roots`, so the caller must keep that list in a local for as long as it
// uses the result.
const Root *findRoot(const QList<Root> &roots, const QString &id)
{
    auto found = std::find_if(roots.begin(), roots.end(),
                              [&](const Root &root) { return CanonicalText::equal(root.id, id); });
    return found == roots.end() ? nullptr : &*found;
}

} // namespace

FolderAvailability::FolderAvailability(RootsSource roots, QObject *parent)
    : QObject(parent), m_roots(std::move(roots)),
      m_check([](const Root &root) { return RootAvailabilityResult::check(root); })
{
}

QString FolderAvailability::standardized(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool FolderAvailability::belongs(const QString &folderPath, const QString &volumePath)
{
    const QString folder = standardized(folderPath);
    const QString volume = standardized(volumePath);
    if (folder == volume)
        return true;
    // The root volume ends in the separator already.
    const QString prefix = volume.endsWith(QLatin1Char('/')) ? volume : volume + QLatin1Char('/');
    // The separator in the prefix keeps "/Volumes/AB" from counting as inside "/Volumes/A".
    return folder.startsWith(prefix);
}

bool FolderAvailability::holdsFolders(const QList<Root> &roots, const QString &volume)
{
    return std::any_of(roots.begin(), roots.end(),
                       [&](const Root &root) { return belongs(root.path, volume); });
}

bool FolderAvailability::liesOnOfflineVolume(const QString &folderPath) const
{
    return std::any_of(m_offlineVolumes.begin(), m_offlineVolumes.end(),
                       [&](const QString &volume) { return belongs(folderPath, volume); });
}

// None when the folder has no stored result or its path, identity or mount has changed since, so
// the caller falls back on its own value.
std::optional<bool> FolderAvailability::verifiedFor(const Root &root) const
{
    auto verified = m_verifiedAvailability.constFind(CanonicalText::key(root.id));
    if (verified == m_verifiedAvailability.constEnd() || !sameFolder(*verified, root))
        return std::nullopt;
    return verified->online;
}

void FolderAvailability::refresh(const std::optional<QString> &volume)
{
    QList<PendingCheck> checks;
    for (const Root &root : m_roots()) {
        if (volume && !belongs(root.path, *volume))
            continue;
        QUuid token = QUuid::createUuid();
        // Overwrites the token of a check still running for this folder, whose result
        // `applyChecks` then skips.
        m_availabilityChecks.insert(CanonicalText::key(root.id), token);
        checks.append({root, token, {}});
    }
    if (checks.isEmpty())
        return;
    // One background task examines the folders one after another; the results are applied together.
    m_work.run(
        *QThreadPool::globalInstance(),
        [checks, check = m_check]() mutable {
            // Works on the task's own copies of the list and of the check function, so a later
            // `setCheck` doesn't affect it.
            for (PendingCheck &pending : checks)
                pending.result = check(pending.root);
            return checks;
        },
        [this](const QList<PendingCheck> &done) { applyChecks(done); });
}

void FolderAvailability::applyChecks(const QList<PendingCheck> &checks)
{
    // Asked again because the catalog may have changed while the check ran.
    const QList<Root> current = m_roots();
    QHash<QString, bool> updates;
    for (const PendingCheck &pending : checks) {
        if (m_availabilityChecks.value(CanonicalText::key(pending.root.id)) != pending.token)
            continue;
        const Root *root = findRoot(current, pending.root.id);
        if (!root || root->path != pending.root.path || root->volume != pending.root.volume ||
            root->mount != pending.root.mount)
            continue;
        RootAvailabilityResult result = pending.result;
        // `sameFolder` compares this mount later; if it differed from the folder's, `verifiedFor`
        // would ignore the result.
        result.mount = root->mount;
        if (result.online) {
            // The mount point of an unmounted drive often stays behind as an empty folder, so a folder
            // found there proves the drive is back only when it lies on a mount at or inside the volume.
            for (auto volume = m_offlineVolumes.begin(); volume != m_offlineVolumes.end();) {
                if (!belongs(root->path, *volume)) {
                    ++volume;
                } else if (result.mountPoint && !belongs(*result.mountPoint, *volume)) {
                    // With "/Volumes/A" offline and the folder at "/Volumes/A/Photos", a mount
                    // point of "/" ends here. A mount point of "/Volumes/A", or none reported,
                    // leads to the erase below instead.
                    result.online = false;
                    ++volume;
                } else {
                    volume = m_offlineVolumes.erase(volume);
                }
            }
        }
        // Stored before the signal, so a listener that calls `overlay` already finds this result
        // through `verifiedFor`.
        m_verifiedAvailability.insert(CanonicalText::key(root->id), result);
        updates.insert(root->id, result.online);
    }
    Q_EMIT availabilityChecked(updates);
}

bool FolderAvailability::overlay(QList<Root> &roots, const QHash<QString, bool> &updates) const
{
    if (roots.isEmpty() || updates.isEmpty())
        return false;
    IdMap<bool> byId;
    byId.reserve(updates.size());
    for (auto update = updates.cbegin(); update != updates.cend(); ++update)
        byId.insert(update.key(), update.value());
    bool changed = false;
    for (Root &root : roots) {
        const bool *update = byId.find(root.id);
        if (!update)
            continue;
        // A stored result beats the update: an update of true leaves a folder last verified
        // offline as it is.
        bool online = verifiedFor(root).value_or(*update);
        // Comes last so that an unmounted volume overrides even a verified online result.
        if (liesOnOfflineVolume(root.path))
            online = false;
        if (online != root.online) {
            root.online = online;
            changed = true;
        }
    }
    return changed;
}

void FolderAvailability::carryInto(QList<Root> &roots) const
{
    for (Root &root : roots) {
        if (std::optional<bool> verified = verifiedFor(root))
            root.online = *verified;
        if (liesOnOfflineVolume(root.path))
            root.online = false;
    }
}

QHash<QString, bool> FolderAvailability::volumeUnmounted(const QString &volume)
{
    // Stored in the cleaned spelling that `volumeMounted` removes, so "/Volumes/A/" and
    // "/Volumes/A" are one entry.
    m_offlineVolumes.insert(standardized(volume));
    QHash<QString, bool> updates;
    for (const Root &root : m_roots()) {
        if (!belongs(root.path, volume))
            continue;
        const QString id = CanonicalText::key(root.id);
        // This token belongs to no check, so results still on their way for the folder no longer
        // match.
        m_availabilityChecks.insert(id, QUuid::createUuid());
        m_verifiedAvailability.insert(id, {root.path, root.volume, false, std::nullopt, root.mount});
        updates.insert(root.id, false);
    }
    return updates;
}

void FolderAvailability::volumeMounted(const QString &volume)
{
    // This alone brings no folder online: the offline results stored by `volumeUnmounted` hold
    // until the new check is applied.
    m_offlineVolumes.remove(standardized(volume));
    refresh(volume);
}

void FolderAvailability::checkUnavailablePhoto(const Photo &photo)
{
    const QList<Root> roots = m_roots();
    const Root *root = findRoot(roots, photo.root);
    if (!root || !root->online)
        return;
    // Copied because `root` points into a list that ends with this call, while the answer comes
    // later.
    QString rootId = root->id;
    m_work.run(
        *QThreadPool::globalInstance(),
        [filePath = photo.path, folderPath = root->path]() -> std::optional<bool> {
            // None means the photo is there after all and no signal follows.
            if (QFileInfo::exists(filePath))
                return std::nullopt;
            return QFileInfo::exists(folderPath);
        },
        [this, rootId](std::optional<bool> folderExists) {
            if (!folderExists)
                return;
            // The folder may have been removed or gone offline in the meantime, and then neither
            // signal is sent.
            const QList<Root> now = m_roots();
            const Root *current = findRoot(now, rootId);
            if (!current || !current->online)
                return;
            if (*folderExists)
                Q_EMIT photoMissing();
            else
                Q_EMIT folderGone(rootId);
        });
}
