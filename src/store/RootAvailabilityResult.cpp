#include "store/RootAvailabilityResult.h"

#include "platform/MountTable.h"
#include "platform/VolumeLookup.h"
#include "platform/VolumeMarker.h"

#include <algorithm>

RootAvailabilityResult RootAvailabilityResult::check(const QString &path, const QString &volume)
{
    return check(path, volume, VolumeLookup());
}

RootAvailabilityResult RootAvailabilityResult::check(const QString &path, const QString &volume,
                                                     const VolumeLookup &lookup)
{
    PathVolume facts = lookup.examine(path);
    QString actual = facts.volumeUuid.value_or(QString());
    if (volume.startsWith(VolumeMarker::identityPrefix) && facts.volumePath) {
        if (std::optional<QString> marker = VolumeMarker::read(*facts.volumePath))
            actual = *marker;
    }
    return {path, volume, decide(path, volume, facts.isDirectory, actual), facts.volumePath};
}

bool RootAvailabilityResult::decide(const QString &path, const QString &volume, bool isDirectory,
                                    const QString &actualIdentity)
{
    if (!isDirectory)
        return false;
    if (volume.isEmpty())
        return true;
    if (volume.startsWith(VolumeMarker::identityPrefix) || isOnRemovableMount(path))
        return volume.compare(actualIdentity, Qt::CaseInsensitive) == 0;
    // A folder on a fixed disk recorded with a UUID: the disk may have been re-formatted or cloned, and
    // the folder is still where the user put it.
    return true;
}

bool RootAvailabilityResult::isOnRemovableMount(const QString &path)
{
    const QStringList &roots = MountTable::removableRoots();
    return std::any_of(roots.begin(), roots.end(),
                       [&](const QString &root) { return path.startsWith(root); });
}
