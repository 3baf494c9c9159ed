#pragma once

#include <QString>

// The red question mark beside a person or row with faces waiting for confirmation.
namespace PendingNameBadge {

// Its help text and accessibility label; empty for no waiting faces, when no badge shows.
inline QString help(qint64 count)
{
    return count > 0 ? QStringLiteral("Нужно подтвердить лиц: ") + QString::number(count) : QString();
}

} // namespace PendingNameBadge
