/*
 * Converts menu commands to and from their text names through one constant table. Going to text
 * indexes the table by the enum's number, while going back scans it for an equal name. The full
 * list of commands is copied from the same table, so its order is the table's order.
 */
#include "window/KestrelaMenuAction.h"

#include <array>

namespace {

struct NamedAction
{
    KestrelaMenuAction action;
    const char16_t *name;
};

// Entry order must equal the enum's: photos has the value 1 and must sit at index 1. A new case
// needs an entry at its own position and a larger array size; a size above the number of entries
// still compiles, leaving null names.
constexpr std::array<NamedAction, 23> kNames{{
    {KestrelaMenuAction::indexPhotoText, u"indexPhotoText"},
    {KestrelaMenuAction::photos, u"photos"},
    {KestrelaMenuAction::people, u"people"},
    {KestrelaMenuAction::inspector, u"inspector"},
    {KestrelaMenuAction::duplicates, u"duplicates"},
    {KestrelaMenuAction::slideshow, u"slideshow"},
    {KestrelaMenuAction::links, u"links"},
    {KestrelaMenuAction::storage, u"storage"},
    {KestrelaMenuAction::settings, u"settings"},
    {KestrelaMenuAction::selectAll, u"selectAll"},
    {KestrelaMenuAction::restore, u"restore"},
    {KestrelaMenuAction::copyPhoto, u"copyPhoto"},
    {KestrelaMenuAction::addToAlbum, u"addToAlbum"},
    {KestrelaMenuAction::openPhoto, u"openPhoto"},
    {KestrelaMenuAction::renamePhoto, u"renamePhoto"},
    {KestrelaMenuAction::revealPhoto, u"revealPhoto"},
    {KestrelaMenuAction::rotateClockwise, u"rotateClockwise"},
    {KestrelaMenuAction::rotateCounterclockwise, u"rotateCounterclockwise"},
    {KestrelaMenuAction::editDate, u"editDate"},
    {KestrelaMenuAction::editLocation, u"editLocation"},
    {KestrelaMenuAction::editText, u"editText"},
    {KestrelaMenuAction::editMetadata, u"editMetadata"},
    {KestrelaMenuAction::deletePhoto, u"deletePhoto"},
}};

} // namespace

QString rawValue(KestrelaMenuAction action)
{
    // The index is not checked, so `action` must be a declared case.
    return QString::fromUtf16(kNames[size_t(action)].name);
}

std::optional<KestrelaMenuAction> kestrelaMenuAction(QStringView rawValue)
{
    for (const NamedAction &entry : kNames) {
        if (rawValue == QStringView(entry.name))
            return entry.action;
    }
    return std::nullopt;
}

const QList<KestrelaMenuAction> &allKestrelaMenuActions()
{
    // Built once, on the first call; later calls return the same list.
    static const QList<KestrelaMenuAction> all = [] {
        QList<KestrelaMenuAction> list;
        for (const NamedAction &entry : kNames)
            list.append(entry.action);
        return list;
    }();
    return all;
}
