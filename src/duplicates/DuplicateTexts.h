#pragma once

#include "model/DuplicateReport.h"

#include <QSet>
#include <QString>
#include <optional>

// The texts the finder and its sheets compose from the records.
class DuplicateTexts
{
public:
    // "Последний поиск: …" with the number of groups the window shows, not the report's.
    static QString reportLine(const DuplicateReport &report, qsizetype shownGroups);
    static QString scopeText(const std::optional<DuplicateSearchScope> &scope);
    static QString folderButtonTitle(qsizetype folderCount);
    // The centred text while no report is shown.
    static QString noReportText(const std::optional<DuplicateSearchScope> &activeScope);
    static QString groupTitle(const DuplicateGroup &group);
    // "3 фото · IMG_0412.JPG".
    static QString groupSummary(const DuplicateGroup &group);
    // "Отмечено: N" for the group's marked members; none when none is marked.
    static std::optional<QString> groupMarks(const DuplicateGroup &group, const QSet<QString> &marked);
    static QString markedCount(qsizetype count);
    // "4000 × 3000 · 2,5 МБ".
    static QString sizeLine(const DuplicateMember &member);
    static QString fileName(const QString &path);
};
