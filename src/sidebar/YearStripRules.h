#pragma once

#include "model/Photo.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

// The buttons of the year strip over a list of photos: all years first, then each year key that
// occurs in ascending text order, the undated photos last, each with its count.
class YearStripRules
{
public:
    struct Entry
    {
        // None for the all-years button.
        std::optional<QString> key;
        QString title;
        qint64 count = 0;
        bool chosen = false;

        friend bool operator==(const Entry &, const Entry &) = default;
    };

    // What the strip counts of a list of photos: the counting is the costly part, done away from the
    // main thread; the chosen year is laid over it there.
    struct Counts
    {
        qint64 total = 0;
        // Year keys in the strip's order with their counts.
        QList<std::pair<QString, qint64>> years;

        friend bool operator==(const Counts &, const Counts &) = default;
    };

    static Counts counts(const QList<Photo> &photos);
    static QList<Entry> entriesOf(const Counts &counts, const std::optional<QString> &selected);
    static QList<Entry> entries(const QList<Photo> &photos, const std::optional<QString> &selected);

    static inline const QString help = QStringLiteral(
        "Используется дата съёмки, включая записи только с годом. Фотографии без неё — в «Без даты».");
};
