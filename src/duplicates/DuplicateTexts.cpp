/*
 * Turns reports, scopes, groups and members into the Russian texts shown to the user, without
 * keeping any state. The larger texts are put together from the smaller ones: the report line uses
 * `scopeText` and the level's label, and the group summary uses `fileName`.
 */
#include "duplicates/DuplicateTexts.h"

#include "duplicates/DuplicateLevels.h"
#include "model/ByteCountText.h"
#include "store/BackendProtocol.h"

#include <QLocale>
#include <array>
#include <cmath>

QString DuplicateTexts::scopeText(const std::optional<DuplicateSearchScope> &scope)
{
    // No scope means the whole catalog. A scope with an empty folder list is a different case and
    // reads as zero folders.
    if (!scope)
        return QStringLiteral("Весь каталог");
    QString text = QStringLiteral("Папок: %1").arg(scope->folders.size());
    if (scope->includeSubfolders)
        text += QStringLiteral(" с подпапками");
    return text;
}

QString DuplicateTexts::reportLine(const DuplicateReport &report, qsizetype shownGroups)
{
    // Only the last piece goes through `arg`, and its three values are filled in at one pass, so a
    // percent sign in the joined texts can't be taken for a placeholder.
    return QStringLiteral("Последний поиск: ") + report.created + QStringLiteral(" · ") +
           scopeText(report.scope) + QStringLiteral(" · ") + DuplicateLevels::label(report.level) +
           QStringLiteral(" · проверено %1 · групп %2 · ошибок %3")
               .arg(QString::number(report.checked), QString::number(shownGroups),
                    QString::number(report.errors));
}

QString DuplicateTexts::folderButtonTitle(qsizetype folderCount)
{
    if (folderCount > 0)
        return QStringLiteral("Изменить выбор (%1)…").arg(folderCount);
    return QStringLiteral("Выбрать папки…");
}

QString DuplicateTexts::noReportText(const std::optional<DuplicateSearchScope> &activeScope)
{
    // Asks for folders only when the search is limited to folders and none is chosen; an absent
    // scope is ready to search.
    if (activeScope && activeScope->folders.isEmpty())
        return QStringLiteral("Выбери папки для поиска.");
    return QStringLiteral("Нажми «Найти дубли», чтобы проверить выбранную область.");
}

QString DuplicateTexts::groupTitle(const DuplicateGroup &group)
{
    // Any kind other than `exact` gets the title for similar photos.
    return group.kind == Argument::exact ? QStringLiteral("Точные копии") : QStringLiteral("Похожие снимки");
}

QString DuplicateTexts::groupSummary(const DuplicateGroup &group)
{
    // `first()` must not be called on an empty list, so a group without members gets a zero count
    // and no name.
    const QString first = group.members.isEmpty() ? QString() : fileName(group.members.first().path);
    return QString::number(group.members.size()) + QStringLiteral(" фото · ") + first;
}

std::optional<QString> DuplicateTexts::groupMarks(const DuplicateGroup &group, const QSet<QString> &marked)
{
    qsizetype count = 0;
    for (const DuplicateMember &member : group.members)
        if (marked.contains(member.id))
            ++count;
    // An absent result, unlike a text with zero, lets the group list leave out both the line and
    // its height.
    if (count == 0)
        return std::nullopt;
    return markedCount(count);
}

QString DuplicateTexts::markedCount(qsizetype count)
{
    return QStringLiteral("Отмечено: ") + QString::number(count);
}

QString DuplicateTexts::sizeLine(const DuplicateMember &member)
{
    return QString::number(member.width) + QStringLiteral(" × ") + QString::number(member.height) +
           QStringLiteral(" · ") + byteCountText(member.size);
}

QString DuplicateTexts::fileName(const QString &path)
{
    // For "/a/b.jpg" the last slash is at 2 and the name starts at 3: "b.jpg". A path without a
    // slash is returned whole, and one that ends in a slash gives an empty name.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}
