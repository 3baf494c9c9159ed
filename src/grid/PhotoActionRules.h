#pragma once

#include "grid/PhotoActionEffect.h"
#include "window/KestrelaMenuAction.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <optional>

class CatalogIndex;

// The items of a card's context menu, in their order.
enum class PhotoContextItem
{
    addToAlbum,
    open,
    rename,
    reveal,
    deletePhoto,
};

struct PhotoContextMenuEntry
{
    PhotoContextItem item = PhotoContextItem::open;
    QString text;
    bool enabled = true;
    bool destructive = false;
    // A divider goes before this entry.
    bool dividerBefore = false;
};

// What the photo commands of the menu bar and of a card's context menu do.
class PhotoActionRules
{
public:
    // The menu's photo commands (copyPhoto … deletePhoto) on the menu's photo ids. Ids unknown to the
    // index are dropped first; with none left, or for any other action, nothing. Add to album and
    // rotation pass the ids on as given.
    static std::optional<PhotoActionEffect> menuEffect(KestrelaMenuAction action, const QStringList &ids,
                                                       const CatalogIndex &index, bool photosSection);

    // The context menu of the card of `photo`. It acts on every checked photo (in display order) when
    // the card is checked, else on the card's photo alone.
    static QList<PhotoContextMenuEntry> contextMenu(const Photo &photo, const QSet<QString> &checked,
                                                    const CatalogIndex &index, bool busy, bool recycling);
    static PhotoActionEffect contextEffect(PhotoContextItem item, const Photo &photo,
                                           const QList<Photo> &shown, const QSet<QString> &checked);

    static bool isPhotoCommand(KestrelaMenuAction action);
};
