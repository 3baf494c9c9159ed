/*
 * Picks the text for an empty search result by testing cases in a fixed order: no hint at all, a
 * filter that hides matches, a bare "nothing found", and the same with advice to fill the search
 * index. The filter case goes to hiddenByFilters, which builds in parallel the phrase saying where
 * the search looked and the list of ways to lift each filter.
 */
#include "grid/EmptySearchHint.h"

#include "model/PhotoYear.h"

#include <algorithm>
#include <utility>

namespace EmptySearchHint {

namespace {

// Needs a year or a place to be set, since resets.first() requires a non-empty list; text() checks
// this before calling.
QString hiddenByFilters(const Search &search, const QString &typed)
{
    QString where;
    // What lifts each filter: a verb and the control, the verb said once when both share it.
    QList<std::pair<QString, QString>> resets;
    if (search.year) {
        where += *search.year == PhotoYear::undated()
                     ? QStringLiteral(" среди фотографий без даты")
                     : QStringLiteral(" за ") + *search.year + QStringLiteral(" год");
        resets.append(search.yearStripShown
                          ? std::pair(QStringLiteral("выбери"), QStringLiteral("«Все годы»"))
                          : std::pair(QStringLiteral("нажми"), QStringLiteral("«Сбросить год»")));
    }
    if (search.place) {
        where += QStringLiteral(" в месте «") + *search.place + u'»';
        resets.append({QStringLiteral("нажми"), QStringLiteral("«Сбросить фильтр места»")});
    }
    QString reset = resets.first().first + u' ' + resets.first().second;
    // With a place and a year whose strip is hidden, both verbs are "нажми", so it is said once:
    // "нажми «Сбросить год» и «Сбросить фильтр места»". With the strip shown the verbs differ and
    // both are kept.
    if (resets.size() > 1)
        reset += QStringLiteral(" и ") + (resets[1].first == resets[0].first
                                              ? resets[1].second
                                              : resets[1].first + u' ' + resets[1].second);
    return QStringLiteral("По запросу «") + typed + u'»' + where + QStringLiteral(" ничего не найдено. ") +
           (resets.size() > 1 ? QStringLiteral("Без этих фильтров") : QStringLiteral("Без этого фильтра")) +
           QStringLiteral(" найдено фотографий: ") + QString::number(search.foundWithoutYearAndPlace) +
           QStringLiteral(" — ") + reset + u'.';
}

} // namespace

std::optional<QString> text(const Search &search, const QList<Photo> &catalogPhotos)
{
    const QString typed = search.text.trimmed();
    // The text is trimmed first, so a search of spaces alone counts as no search.
    if (typed.isEmpty() || search.shownCount > 0)
        return std::nullopt;
    // When the search finds nothing even without the filters, lifting them would not help, so the
    // general texts below apply.
    if ((search.year || search.place) && search.foundWithoutYearAndPlace > 0)
        return hiddenByFilters(search, typed);
    const QString nothing = QStringLiteral("По запросу «") + typed + QStringLiteral("» ничего не найдено.");
    const bool indexed = std::any_of(catalogPhotos.cbegin(), catalogPhotos.cend(), [](const Photo &photo) {
        return photo.searchText && !photo.searchText->isEmpty();
    });
    // One photo with non-empty search text is enough to drop the advice, and an empty catalog has
    // no photos to index.
    if (indexed || catalogPhotos.isEmpty())
        return nothing;
    return nothing + QStringLiteral(" Поиск пока идёт только по именам файлов и местам: метаданные "
                                    "фотографий ещё не прочитаны в поисковый индекс. Чтобы искать по "
                                    "подписям и ключевым словам, выбери «Файл → Дополнить поисковый "
                                    "индекс…».");
}

} // namespace EmptySearchHint
