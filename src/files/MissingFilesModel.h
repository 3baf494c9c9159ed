#pragma once

#include "model/Catalog.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// What the "Связи с файлами" window lists and lets the user select, derived anew from each catalog:
// the missing photos, the photos whose image changed on disk (`needsReview`), and, when shown, the
// missing photos whose deletion the user confirmed. Changed photos are never selectable.
namespace MissingFilesModel {

struct Row
{
    Photo photo;
    bool changed = false;
    // Its id is among the acknowledged photos, whichever list the row comes from.
    bool acknowledged = false;
    QString reason;
};

QList<Photo> missing(const Catalog &catalog);
QList<Photo> acknowledged(const Catalog &catalog);
QList<Photo> changed(const Catalog &catalog);
// Missing photos, then acknowledged ones while they are shown.
QStringList selectable(const Catalog &catalog, bool showAcknowledged);
// Missing, changed, then (while shown) acknowledged photos.
QList<Row> rows(const Catalog &catalog, bool showAcknowledged);
// The empty-state text stands while nothing is missing or changed.
bool nothingToCheck(const Catalog &catalog);
// The selection kept after the selectable ids changed.
QSet<QString> pruned(const QSet<QString> &selected, const QStringList &selectable);

} // namespace MissingFilesModel
