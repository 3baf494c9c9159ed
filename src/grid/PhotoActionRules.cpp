/*
 * Turns a menu bar action or a card's context menu item into a PhotoActionEffect that describes
 * the work without doing it. The menu bar path looks the given ids up in the catalog index, while
 * the context path starts from the card's photo and may widen to the checked photos. Both build
 * their results with the small helpers at the top, which set the kind and only the fields that
 * kind needs. contextMenu decides the wording and availability of the entries that contextEffect
 * later interprets.
 */
#include "grid/PhotoActionRules.h"

#include "model/CatalogIndex.h"
#include "store/BackendProtocol.h"

namespace {

PhotoActionEffect effect(PhotoActionEffect::Kind kind, QList<Photo> photos = {})
{
    PhotoActionEffect result;
    result.kind = kind;
    result.photos = std::move(photos);
    return result;
}

// Leaves photos empty: the command works from the ids, and the direction travels as its single
// argument.
PhotoActionEffect rotation(const QStringList &ids, const QString &direction)
{
    PhotoActionEffect result = effect(PhotoActionEffect::Kind::photoCommand);
    result.command = Command::photoRotate;
    result.ids = ids;
    result.arguments = {direction};
    return result;
}

PhotoActionEffect batch(QList<Photo> photos, const QString &section)
{
    PhotoActionEffect result = effect(PhotoActionEffect::Kind::batchMetadata, std::move(photos));
    result.section = section;
    return result;
}

// Walks the shown list because a QSet has no dependable order. Checked ids that are not shown drop
// out: with a, b, c shown and c, a, x checked, the result is a, c.
QList<Photo> checkedInOrder(const QList<Photo> &shown, const QSet<QString> &checked)
{
    QList<Photo> photos;
    for (const Photo &photo : shown)
        if (checked.contains(photo.id))
            photos.append(photo);
    return photos;
}

} // namespace

// Compares positions in the enum, so copyPhoto must stay the first and deletePhoto the last of the
// photo commands. An enumerator inserted between them counts as a photo command here, yet
// menuEffect returns nothing for it until it gets its own case.
bool PhotoActionRules::isPhotoCommand(KestrelaMenuAction action)
{
    return int(action) >= int(KestrelaMenuAction::copyPhoto) &&
           int(action) <= int(KestrelaMenuAction::deletePhoto);
}

std::optional<PhotoActionEffect> PhotoActionRules::menuEffect(KestrelaMenuAction action,
                                                              const QStringList &ids,
                                                              const CatalogIndex &index, bool photosSection)
{
    QList<Photo> photos;
    // Photos keep the order of the ids, which decides the one that photos.first() picks for
    // opening and renaming.
    for (const QString &id : ids)
        if (const Photo *photo = index.photos.find(id))
            photos.append(*photo);
    // This guard also makes the photos.first() calls below valid.
    if (photos.isEmpty() || !isPhotoCommand(action))
        return std::nullopt;

    using Kind = PhotoActionEffect::Kind;
    switch (action) {
    case KestrelaMenuAction::copyPhoto:
        return effect(Kind::copyPhotos, photos);
    // The ids go on unfiltered: for a and x with only a in the index, both are passed, though at
    // least one known id was needed to get this far.
    case KestrelaMenuAction::addToAlbum: {
        PhotoActionEffect result = effect(Kind::addToAlbum);
        result.ids = ids;
        return result;
    }
    case KestrelaMenuAction::openPhoto:
        return effect(photosSection ? Kind::openInline : Kind::openSheet, {photos.first()});
    case KestrelaMenuAction::renamePhoto:
        return effect(Kind::rename, {photos.first()});
    // The paths are gathered from the photos found, so they match the photos list one to one.
    case KestrelaMenuAction::revealPhoto: {
        PhotoActionEffect result = effect(Kind::revealFiles, photos);
        for (const Photo &photo : std::as_const(photos))
            result.paths.append(photo.path);
        return result;
    }
    case KestrelaMenuAction::rotateClockwise:
        return rotation(ids, Argument::clockwise);
    case KestrelaMenuAction::rotateCounterclockwise:
        return rotation(ids, Argument::counterclockwise);
    case KestrelaMenuAction::editDate:
        return batch(photos, QStringLiteral("date"));
    case KestrelaMenuAction::editLocation:
        return batch(photos, QStringLiteral("location"));
    case KestrelaMenuAction::editText:
        return batch(photos, QStringLiteral("text"));
    // Passes an empty section, where the three edits above each name one.
    case KestrelaMenuAction::editMetadata:
        return batch(photos, QString());
    case KestrelaMenuAction::deletePhoto:
        return effect(Kind::deletePhotos, photos);
    default:
        return std::nullopt;
    }
}

QList<PhotoContextMenuEntry> PhotoActionRules::contextMenu(const Photo &photo, const QSet<QString> &checked,
                                                           const CatalogIndex &index, bool busy,
                                                           bool recycling)
{
    // The plural wording needs the card itself to be checked. With two other cards checked and
    // this one not, the text stays singular, matching contextEffect, which then takes this photo
    // alone.
    const bool several = checked.contains(photo.id) && checked.size() >= 2;
    const Root *root = index.roots.find(photo.root);
    // A photo whose root is not in the index cannot be renamed, just as with an offline root; an
    // absent needsReview counts as false.
    const bool renamable = !busy && !photo.needsReview.value_or(false) && root && root->online;
    // Deleting stays possible for offline photos and photos under review, unlike the menu bar's item:
    // from the card the user can always clear out a photo that is gone.
    return {
        {PhotoContextItem::addToAlbum,
         several ? QStringLiteral("Добавить выделенные в альбом…") : QStringLiteral("Добавить в альбом…"),
         true},
        {PhotoContextItem::open, QStringLiteral("Открыть фотографию"), true},
        {PhotoContextItem::rename, QStringLiteral("Переименовать файл…"), renamable},
        {PhotoContextItem::reveal, QStringLiteral("Показать в файловом менеджере"), true},
        {PhotoContextItem::deletePhoto, QStringLiteral("Удалить фотографию…"), !busy && !recycling, true,
         true},
    };
}

PhotoActionEffect PhotoActionRules::contextEffect(PhotoContextItem item, const Photo &photo,
                                                  const QList<Photo> &shown, const QSet<QString> &checked)
{
    using Kind = PhotoActionEffect::Kind;
    // Being checked matters only for adding to an album and deleting. Opening, renaming and
    // revealing take the card's own photo even when others are checked.
    const bool isChecked = checked.contains(photo.id);
    switch (item) {
    case PhotoContextItem::addToAlbum: {
        PhotoActionEffect result = effect(Kind::addToAlbum);
        if (isChecked) {
            for (const Photo &each : checkedInOrder(shown, checked))
                result.ids.append(each.id);
        } else {
            result.ids = {photo.id};
        }
        return result;
    }
    case PhotoContextItem::open:
        return effect(Kind::openInline, {photo});
    case PhotoContextItem::rename:
        return effect(Kind::rename, {photo});
    case PhotoContextItem::reveal:
        return effect(Kind::revealPhoto, {photo});
    case PhotoContextItem::deletePhoto:
        return effect(Kind::deletePhotos, isChecked ? checkedInOrder(shown, checked) : QList<Photo>{photo});
    }
    // Reached only for a value outside the enumerators, since each case above returns; such a
    // value opens the photo.
    return effect(Kind::openInline, {photo});
}
