#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <optional>

// The commands that the menu bar hands to the main window. The raw value of each case is its own
// name; menu items carry it, so the order and spelling here are part of that contract.
enum class KestrelaMenuAction
{
    indexPhotoText,
    photos,
    people,
    inspector,
    duplicates,
    slideshow,
    links,
    storage,
    settings,
    selectAll,
    restore,
    copyPhoto,
    addToAlbum,
    openPhoto,
    renamePhoto,
    revealPhoto,
    rotateClockwise,
    rotateCounterclockwise,
    editDate,
    editLocation,
    editText,
    editMetadata,
    deletePhoto,
};

Q_DECLARE_METATYPE(KestrelaMenuAction)

QString rawValue(KestrelaMenuAction action);

// Exact, case-sensitive match of a raw value; any other text names no action.
std::optional<KestrelaMenuAction> kestrelaMenuAction(QStringView rawValue);

// Every case in declaration order.
const QList<KestrelaMenuAction> &allKestrelaMenuActions();

inline size_t qHash(KestrelaMenuAction action, size_t seed = 0)
{
    return qHash(rawValue(action), seed);
}
