#include "duplicates/DuplicateTexts.h"

#include "duplicates/DuplicateLevels.h"

#include <QLocale>
#include <array>
#include <cmath>

QString DuplicateTexts::scopeText(const std::optional<DuplicateSearchScope> &scope)
{
    if (!scope)
        return QStringLiteral("Весь каталог");
    QString text = QStringLiteral("Папок: %1").arg(scope->folders.size());
    if (scope->includeSubfolders)
        text += QStringLiteral(" с подпапками");
    return text;
}

QString DuplicateTexts::reportLine(const DuplicateReport &report, qsizetype shownGroups)
{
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
    if (activeScope && activeScope->folders.isEmpty())
        return QStringLiteral("Выбери папки для поиска.");
    return QStringLiteral("Нажми «Найти дубли», чтобы проверить выбранную область.");
}

QString DuplicateTexts::groupTitle(const DuplicateGroup &group)
{
    return group.kind == QLatin1String("exact") ? QStringLiteral("Точные копии")
                                                : QStringLiteral("Похожие снимки");
}

QString DuplicateTexts::groupSummary(const DuplicateGroup &group)
{
    const QString first = group.members.isEmpty() ? QString() : fileName(group.members.first().path);
    return QString::number(group.members.size()) + QStringLiteral(" фото · ") + first;
}

std::optional<QString> DuplicateTexts::groupMarks(const DuplicateGroup &group, const QSet<QString> &marked)
{
    qsizetype count = 0;
    for (const DuplicateMember &member : group.members)
        if (marked.contains(member.id))
            ++count;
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
           QStringLiteral(" · ") + byteCount(member.size);
}

QString DuplicateTexts::fileName(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString DuplicateTexts::byteCount(qint64 bytes)
{
    if (std::llabs(bytes) < 1000)
        return QString::number(bytes) + QStringLiteral(" байт");
    // Kilobytes whole, megabytes to one place, larger units to two, as the file browser writes them.
    static const std::array<std::pair<const char16_t *, int>, 5> units = {{
        {u"КБ", 0},
        {u"МБ", 1},
        {u"ГБ", 2},
        {u"ТБ", 2},
        {u"ПБ", 2},
    }};
    double value = double(bytes) / 1000.0;
    size_t unit = 0;
    while (std::fabs(value) >= 999.5 && unit + 1 < units.size()) {
        value /= 1000.0;
        ++unit;
    }
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QString number = russian.toString(value, 'f', units[unit].second);
    if (number.contains(russian.decimalPoint())) {
        while (number.endsWith(QLatin1Char('0')))
            number.chop(1);
        if (number.endsWith(russian.decimalPoint()))
            number.chop(russian.decimalPoint().size());
    }
    return number + QLatin1Char(' ') + QString::fromUtf16(units[unit].first);
}
