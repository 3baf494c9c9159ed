#pragma once

#include "model/DuplicateReport.h"

#include <QString>
#include <optional>

// The search settings the finder shows: the level, whether the search is limited to chosen folders,
// and those folders. Each follows the stored report (`stored`, absent before the first search) until
// the user first changes it.
class DuplicateSearchDraft
{
public:
    const std::optional<QString> &draftLevel() const { return m_level; }
    const std::optional<bool> &scopedMode() const { return m_scopedMode; }
    const std::optional<DuplicateSearchScope> &draftScope() const { return m_scope; }

    void setLevel(const QString &level) { m_level = level; }
    void setScopedMode(bool scoped) { m_scopedMode = scoped; }
    void setScope(const DuplicateSearchScope &scope) { m_scope = scope; }

    QString level(const std::optional<DuplicateReport> &stored) const;
    DuplicateSearchScope folderScope(const std::optional<DuplicateReport> &stored) const;
    // What the scope picker shows: the user's choice, else whether the stored report has a scope.
    bool scopedModeShown(const std::optional<DuplicateReport> &stored) const;
    // The folders the next search covers; none for the whole catalog.
    std::optional<DuplicateSearchScope> activeScope(const std::optional<DuplicateReport> &stored) const;

private:
    std::optional<QString> m_level;
    std::optional<bool> m_scopedMode;
    std::optional<DuplicateSearchScope> m_scope;
};
