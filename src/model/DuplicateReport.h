#pragma once

#include "model/DuplicateSearchScope.h"

#include <QList>
#include <QString>
#include <optional>

// One file of a duplicate group; its id is the photo's catalog id.
struct DuplicateMember
{
    QString id = {};
    QString path = {};
    QString thumb = {};
    QString hash = {};
    QString stamp = {};
    qint64 width = 0;
    qint64 height = 0;
    qint64 size = 0;
};

// Files the backend considers copies ("exact") or look-alikes (any other kind) of each other.
struct DuplicateGroup
{
    QString id = {};
    QString kind = {};
    QList<DuplicateMember> members = {};
};

// The result of one duplicate search.
struct DuplicateReport
{
    QList<DuplicateGroup> groups = {};
    // "exact", "strict", "similar" or "wide".
    QString level = {};
    qint64 checked = 0;
    qint64 errors = 0;
    // Display text of when the search was made; empty for a report that holds no search.
    QString created = {};
    // Absent for a search of the whole catalog.
    std::optional<DuplicateSearchScope> scope = {};
};
