/*
 * Works out the next sort order and the captions with their arrows.
 */
#include "mainwindow/PhotoSortRules.h"

PhotoSort PhotoSortRules::choose(PhotoSort sort, bool date)
{
    // Name ascending becomes date ascending on a date click, then date descending.
    if (date != sort.byDate)
        sort.byDate = date;
    else
        sort.ascending = !sort.ascending;
    return sort;
}

QString PhotoSortRules::title(const QString &text, bool date, PhotoSort sort)
{
    if (date != sort.byDate)
        return text;
    return text + QStringLiteral("  ") + (sort.ascending ? QStringLiteral("↑") : QStringLiteral("↓"));
}
