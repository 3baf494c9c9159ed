#include "grid/EmptySearchHint.h"

#include <algorithm>

namespace EmptySearchHint {

std::optional<QString> text(const QString &search, qsizetype shownCount, const QList<Photo> &catalogPhotos)
{
    const QString typed = search.trimmed();
    if (typed.isEmpty() || shownCount > 0)
        return std::nullopt;
    const QString nothing = QStringLiteral("По запросу «") + typed + QStringLiteral("» ничего не найдено.");
    const bool indexed = std::any_of(catalogPhotos.cbegin(), catalogPhotos.cend(), [](const Photo &photo) {
        return photo.searchText && !photo.searchText->isEmpty();
    });
    if (indexed || catalogPhotos.isEmpty())
        return nothing;
    return nothing + QStringLiteral(" Поиск пока идёт только по именам файлов и местам: метаданные "
                                    "фотографий ещё не прочитаны в поисковый индекс. Чтобы искать по "
                                    "подписям и ключевым словам, выбери «Файл → Дополнить поисковый "
                                    "индекс…».");
}

} // namespace EmptySearchHint
