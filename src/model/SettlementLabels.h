#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QtGlobal>

// Which settlements the map marks and labels in one frame, worked out from screen geometry alone.
// Candidates come larger places first; each takes a dot and, where it fits, its name to the right of
// the dot or else to its left. A name never overlaps another name or a dot already placed, and a dot
// that would fall on a placed name is left out, so the larger place always wins.
namespace SettlementLabels {

inline constexpr double dotRadius = 2.5;
// Between a dot and its name.
inline constexpr double labelGap = 4;

struct Candidate
{
    QPointF dot;
    // The name's size in pixels as the map will draw it.
    QSizeF label;
};

struct Placed
{
    // Index into the candidates.
    int candidate = -1;
    // Empty when the dot stands without its name.
    QRectF label = {};

    friend bool operator==(const Placed &, const Placed &) = default;
};

// The smallest population shown at a zoom: none at world zooms, the largest cities at a country's
// zoom, every settlement of the gazetteer once a region fills the view.
quint32 minimumPopulation(double zoom);

// The candidates' dots and names within a view of `view` pixels, in candidate order. `marks` are
// the map's own marks (pins, a marker), drawn over the settlements: no name goes under one (a dot
// may, and the place is then named beside the mark, right of it or else left, where there is room).
QList<Placed> place(const QList<Candidate> &candidates, QSizeF view, const QList<QRectF> &marks = {});

} // namespace SettlementLabels
