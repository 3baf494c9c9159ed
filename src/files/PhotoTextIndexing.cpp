#include "files/PhotoTextIndexing.h"

#include "store/BackendProtocol.h"
#include "store/Store.h"

namespace PhotoTextIndexing {

QString informativeText(qsizetype photoCount)
{
    return QStringLiteral(
               "В фоне будут прочитаны только метаданные фотографий без актуального индекса (в "
               "каталоге: %1). На большом архиве это займёт время. Оригиналы и распознавание лиц не "
               "изменятся. Можно остановить и продолжить позже. Подключи нужные диски.")
        .arg(photoCount);
}

void run(Store &store, const std::function<bool(const QString &, const QString &)> &confirm)
{
    if (store.busy() || store.recycling())
        return;
    if (!confirm(QStringLiteral("Дополнить поисковый индекс?"), informativeText(store.data().photos.size())))
        return;
    // The photos of the catalog as it stands at the answer: a catalog that arrived while the question
    // was open counts, and no photo removed meanwhile is sent.
    const QList<Photo> photos = store.data().photos;
    QStringList ids;
    ids.reserve(photos.size());
    for (const Photo &photo : photos)
        ids.append(photo.id);
    store.photoCommand(Command::indexPhotoText, ids);
}

} // namespace PhotoTextIndexing
