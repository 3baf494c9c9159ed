/*
 * Runs pairs of photos through the rule that says which one is listed first, then checks that the
 * index list built for a whole set obeys the same rule. The other two tests cover the text shown
 * for a shot date and the conversion between a pair of choices (by date or by name, ascending or
 * descending) and a PhotoOrder. The rule is strict: of two photos equal in name and id, neither
 * precedes the other, and the sorting test relies on that when it compares neighbours.
 */
#include "model/PhotoOrdering.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Keeps two kinds of undated photo apart: without a date argument shotDate stays absent, with ""
// it is present but empty. Both must sort as undated.
SortPhoto sortPhoto(const char *id, const char *name, std::optional<const char *> date = std::nullopt)
{
    SortPhoto p{QString::fromUtf8(id), QString::fromUtf8(name), std::nullopt};
    if (date)
        p.shotDate = QString::fromUtf8(*date);
    return p;
}

} // namespace

TEST(PhotoOrdering, Precedes)
{
    const SortPhoto may2020 = sortPhoto("1", "b", "2020-05-01");
    const SortPhoto jan2021 = sortPhoto("2", "a", "2021-01-01");
    const SortPhoto undated = sortPhoto("3", "a");
    // Each row asks whether a comes strictly before b. In the row with ids 9 and 1, img2 precedes
    // img10 although its id is larger: digits in a name compare by value, and the id counts only
    // when date and name tie. A descending order turns round only its own key, so undated photos
    // stay last and ties still go by ascending name and id.
    const struct
    {
        const char *what;
        SortPhoto a, b;
        PhotoOrder order;
        bool expected;
    } cases[] = {
        {"date ascending", may2020, jan2021, PhotoOrder::DateAscending, true},
        {"date ascending, dated before undated", jan2021, undated, PhotoOrder::DateAscending, true},
        {"date descending", jan2021, may2020, PhotoOrder::DateDescending, true},
        {"date descending, undated still last", undated, may2020, PhotoOrder::DateDescending, false},
        {"date descending, undated still last (reverse)", may2020, undated, PhotoOrder::DateDescending, true},
        {"empty date is undated", sortPhoto("1", "z", ""), sortPhoto("2", "a"), PhotoOrder::DateAscending,
         false},
        {"empty date is undated, by name", sortPhoto("1", "a", ""), sortPhoto("2", "b"),
         PhotoOrder::DateAscending, true},
        {"same date descending: names ascending by value", sortPhoto("9", "img2", "2020-01-01"),
         sortPhoto("1", "img10", "2020-01-01"), PhotoOrder::DateDescending, true},
        {"same date and name: id ascending", sortPhoto("1", "x", "2020-01-01"),
         sortPhoto("2", "x", "2020-01-01"), PhotoOrder::DateDescending, true},
        {"by name descending: img10 first", sortPhoto("1", "img10"), sortPhoto("2", "img2"),
         PhotoOrder::NameDescending, true},
        {"by name descending, same name: id ascending", sortPhoto("1", "same"), sortPhoto("2", "same"),
         PhotoOrder::NameDescending, true},
        {"by name, case ignored: id decides", sortPhoto("2", "IMG"), sortPhoto("1", "img"),
         PhotoOrder::NameAscending, false},
        {"not by date: dates ignored", sortPhoto("1", "a"), sortPhoto("2", "b", "1999-01-01"),
         PhotoOrder::NameAscending, true},
        {"equal ids", sortPhoto("1", "same"), sortPhoto("1", "same"), PhotoOrder::NameAscending, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PhotoOrdering::precedes(c.a, c.b, c.order), c.expected) << c.what;
}

TEST(PhotoOrdering, SortedPositionsAgreeWithPrecedes)
{
    QList<SortPhoto> photos{
        sortPhoto("5", "img10", "2020-01-01"),
        sortPhoto("4", "img2"),
        sortPhoto("3", "IMG2", "2020-01-01"),
        sortPhoto("2", "img1", "2021"),
        sortPhoto("1", "Ёлка", "2019-12-31"),
        sortPhoto("6", "ёлка"),
        sortPhoto("0", "b", ""),
    };
    // And a larger list in which names, dates and ids repeat in every combination.
    const char *names[] = {"img1", "IMG1", "img2", "img10", "Фото 3", "фото 3", "a"};
    const char *dates[] = {"2020-01-01", "2019-12-31", "2020", "", nullptr};
    // The name changes with every photo and the date with every seventh, so each of the 35 pairs
    // comes four times. The pair at i = 0 returns at 35, 70 and 105, with ids 0, 2, 4 and 6, which
    // leaves the id to decide.
    for (int i = 0; i < 140; ++i) {
        const char *date = dates[(i / 7) % 5];
        // The null entry must become an absent date; passed on as it is, it would give a present,
        // empty one.
        photos.append(sortPhoto(QByteArray::number(i % 11).constData(), names[i % 7],
                                date ? std::optional<const char *>(date) : std::nullopt));
    }
    for (const PhotoOrder order : everyPhotoOrder) {
        const std::vector<qsizetype> positions = PhotoOrdering::sortedPositions(photos, order);
        // The loop below sees only neighbours in the result, so a position left out would pass it
        // unnoticed.
        ASSERT_EQ(positions.size(), size_t(photos.size()));
        for (size_t i = 1; i < positions.size(); ++i) {
            // Equal keys may stand in either order; a later photo must never belong first.
            EXPECT_FALSE(PhotoOrdering::precedes(photos[positions[i]], photos[positions[i - 1]], order))
                << int(order) << " at " << i;
        }
    }
}

TEST(PhotoOrdering, DateLabel)
{
    // Four characters are taken as a year and seven are too few for a day, so "2021-03" counts as
    // undated. The row of letters shows that the parts are cut by position without a check for
    // digits: abcdefghij yields characters 8-9, 5-6 and 0-3.
    const struct
    {
        std::optional<QString> date;
        QString label;
    } cases[] = {
        {std::nullopt, QStringLiteral("Без даты съёмки")},
        {QString(), QStringLiteral("Без даты съёмки")},
        {QStringLiteral("2021-03"), QStringLiteral("Без даты съёмки")},
        {QStringLiteral("2021"), QStringLiteral("2021 г.")},
        {QStringLiteral("2021-03-04"), QStringLiteral("04.03.2021")},
        {QStringLiteral("2021-03-04T10:20:30"), QStringLiteral("04.03.2021")},
        {QStringLiteral("abcdefghij"), QStringLiteral("ij.fg.abcd")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PhotoOrdering::dateLabel(c.date), c.label);
}

TEST(PhotoOrdering, TheTwoSortChoicesNameEachOrder)
{
    const struct
    {
        bool byDate, ascending;
        PhotoOrder order;
    } cases[] = {
        {false, true, PhotoOrder::NameAscending},
        {false, false, PhotoOrder::NameDescending},
        {true, true, PhotoOrder::DateAscending},
        {true, false, PhotoOrder::DateDescending},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(photoOrderOf(c.byDate, c.ascending), c.order) << c.byDate << c.ascending;
        EXPECT_EQ(sortsByDate(c.order), c.byDate) << int(c.order);
        EXPECT_EQ(sortsAscending(c.order), c.ascending) << int(c.order);
    }
}
