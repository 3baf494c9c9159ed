#pragma once

#include "model/DuplicateReport.h"

#include <QList>
#include <QString>
#include <optional>

class Store;

// The backend commands of the duplicate finder, sent through the store.
class DuplicateFinderCommands
{
public:
    explicit DuplicateFinderCommands(Store &store) : m_store(store) {}

    // "duplicates-load": the stored report, for a window opened on a store without one.
    void load() const;
    // "duplicates-scan" at `level`: the whole catalog, or the scope's folders in a selection file.
    void scan(const QString &level, const std::optional<DuplicateSearchScope> &scope) const;
    // "duplicates-validate": the files the trash review confirmed, checked by the backend before the
    // store's photo trash handler moves them.
    void validate(const QList<DuplicateMember> &files) const;

private:
    Store &m_store;
};
