#pragma once

#include "model/ViewRect.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// Which photos are selected after a click, a selection-extending key step or a rubber-band drag.
// `ordered` is the shown photo ids in display order. A click weighs `extend` (Shift) over `toggle`
// (Command); a rubber band weighs `toggle` over `extend`.
class PhotoSelectionRules
{
public:
    // The ids from the anchor to the target, both included, in either direction; the first occurrence
    // of an id counts. Without a shown anchor the range is the target alone; without a shown target it
    // is empty.
    static QSet<QString> range(const QList<QString> &ordered, const std::optional<QString> &anchor,
                               const QString &target);
    static QSet<QString> click(const QList<QString> &ordered, const QSet<QString> &selected,
                               const std::optional<QString> &anchor, const QString &target, bool extend,
                               bool toggle);
    // `frames` are the cards' rectangles in the band's coordinates; `base` the selection when the drag
    // began.
    static QSet<QString> rectangle(const ViewRect &band, const QHash<QString, ViewRect> &frames,
                                   const QSet<QString> &base, bool extend, bool toggle);
};
