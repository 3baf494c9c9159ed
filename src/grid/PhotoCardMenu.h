#pragma once

#include "grid/PhotoActionRules.h"
#include "model/Photo.h"

#include <QList>
#include <functional>
#include <memory>

class QMenu;
class QWidget;

// The context menu of a photo's card, made from the entries `PhotoActionRules` gives: dividers,
// disabled items, and the item that deletes marked with a red trash symbol and `destructiveProperty`.
namespace PhotoCardMenu {

inline constexpr const char *destructiveProperty = "destructive";

// A menu of `parent`; `chosen` hears the item the user picks.
std::unique_ptr<QMenu> make(QWidget &parent, const Photo &photo, const QList<PhotoContextMenuEntry> &entries,
                            const std::function<void(PhotoContextItem item, const Photo &photo)> &chosen);

} // namespace PhotoCardMenu
