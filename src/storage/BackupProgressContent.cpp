/*
 * Works out the title, fraction, percentage and status text of the backup strip from plain values
 * or from the store.
 */
#include "storage/BackupProgressContent.h"

#include "store/Store.h"
#include "window/StatusBarRules.h"

#include <algorithm>
#include <cmath>

BackupProgressContent BackupProgressContent::make(double fraction, const QString &status, bool restoring)
{
    BackupProgressContent content;
    content.title = restoring ? QStringLiteral("Восстановление базы из резервной копии")
                              : QStringLiteral("Создание резервной копии базы");
    // NaN is tested first because std::clamp would let it through. The percentage below uses the
    // cleaned value, so it agrees with the fraction.
    content.fraction = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    content.percent = StatusBarRules::percentText(content.fraction);
    content.status = status;
    return content;
}

BackupProgressContent BackupProgressContent::of(const Store &store)
{
    return make(store.progressFraction().value_or(0), store.status(), store.restoringCopy());
}

bool BackupProgressContent::shown(const Store &store)
{
    return store.savingCopy() || store.restoringCopy();
}
