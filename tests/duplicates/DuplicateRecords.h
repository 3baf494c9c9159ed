#pragma once

#include "model/DuplicateReport.h"

#include <QStringList>

// Report records for the finder's tests: a member named by its id, in the folder "/фото", 4000 × 3000
// and 2 500 000 bytes, with a thumbnail that does not exist.
namespace duplicateRecords {

inline DuplicateMember member(const QString &id, const QString &path = {})
{
    return DuplicateMember{.id = id,
                           .path =
                               path.isEmpty() ? QStringLiteral("/фото/") + id + QStringLiteral(".jpg") : path,
                           .thumb = QStringLiteral("/нет/") + id,
                           .width = 4000,
                           .height = 3000,
                           .size = 2500000};
}

inline DuplicateGroup group(const QString &id, const QStringList &members,
                            const QString &kind = QStringLiteral("similar"))
{
    DuplicateGroup result{id, kind, {}};
    for (const QString &memberId : members)
        result.members.append(member(memberId));
    return result;
}

} // namespace duplicateRecords
