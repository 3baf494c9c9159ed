/*
 * Derives from a catalog what the missing-files sheet shows and offers for selection. The
 * functions keep no state: missing, acknowledged and changed pick the photos, rows and selectable
 * combine them, and pruned fits an earlier selection to the new ids.
 */
#include "files/MissingFilesModel.h"

#include "model/IdSet.h"

namespace MissingFilesModel {

QList<Photo> missing(const Catalog &catalog)
{
    // A catalog without the list counts as one with an empty list.
    return catalog.missingPhotos.value_or(QList<Photo>{});
}

QList<Photo> acknowledged(const Catalog &catalog)
{
    return catalog.acknowledgedMissingPhotos.value_or(QList<Photo>{});
}

QList<Photo> changed(const Catalog &catalog)
{
    QList<Photo> result;
    for (const Photo &photo : catalog.photos) {
        if (photo.needsReview.value_or(false))
            result.append(photo);
    }
    return result;
}

QStringList selectable(const Catalog &catalog, bool showAcknowledged)
{
    QStringList ids;
    for (const Photo &photo : missing(catalog))
        ids.append(photo.id);
    if (showAcknowledged) {
        for (const Photo &photo : acknowledged(catalog))
            ids.append(photo.id);
    }
    return ids;
}

QList<Row> rows(const Catalog &catalog, bool showAcknowledged)
{
    // Gathered whatever showAcknowledged says, so a row's flag does not depend on what is being
    // shown.
    IdSet acknowledgedIDs;
    for (const Photo &photo : acknowledged(catalog))
        acknowledgedIDs.insert(photo.id);
    QList<Row> result;
    auto add = [&](const Photo &photo, bool isChanged) {
        QString reason;
        // A changed photo gets this fixed text even when it carries a reason of its own.
        if (isChanged)
            reason =
                QStringLiteral("Содержимое изображения изменилось. Прежняя разметка сохранена; запись имён "
                               "остановлена.");
        else
            reason = photo.reason.value_or(QStringLiteral("Файл не найден."));
        result.append({photo, isChanged, acknowledgedIDs.contains(photo.id), reason});
    };
    for (const Photo &photo : missing(catalog))
        add(photo, false);
    for (const Photo &photo : changed(catalog))
        add(photo, true);
    if (showAcknowledged) {
        for (const Photo &photo : acknowledged(catalog))
            add(photo, false);
    }
    return result;
}

bool nothingToCheck(const Catalog &catalog)
{
    // Acknowledged photos do not count, so this can be true while rows still returns some.
    return missing(catalog).isEmpty() && changed(catalog).isEmpty();
}

QSet<QString> pruned(const QSet<QString> &selected, const QStringList &selectable)
{
    QSet<QString> kept;
    // With "a" and "c" selected and "a" and "b" selectable, only "a" is kept: "c" is dropped and
    // "b" is not added.
    for (const QString &id : selectable) {
        if (selected.contains(id))
            kept.insert(id);
    }
    return kept;
}

} // namespace MissingFilesModel
