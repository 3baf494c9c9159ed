/*
 * Checks the hint shown when a search finds nothing. EmptySearchHint::text takes the state of the
 * search and the catalog's photos and returns a text or nothing, so both tests are tables of
 * inputs and expected results. The first covers when a hint appears and whether it advises
 * completing the search index; the second covers filters that hide matches, which take precedence
 * over that advice.
 */
#include "grid/EmptySearchHint.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(EmptySearchHint, SaysWhyASearchFoundNothingAndWhetherTheIndexWasRead)
{
    // A photo without searchText counts as not indexed. In the second list one photo of two has
    // it, and that is enough for the index to count as read.
    const QList<Photo> unread{Photo{.id = u"p1"_s, .rel = u"a.jpg"_s}};
    const QList<Photo> read{Photo{.id = u"p1"_s, .rel = u"a.jpg"_s},
                            Photo{.id = u"p2"_s, .searchText = u"море"_s}};
    // The query is quoted without the spaces around it: " закат " in the table below gives this
    // same text.
    const QString nothing = u"По запросу «закат» ничего не найдено."_s;
    using Search = EmptySearchHint::Search;
    // The last case sets a year but leaves foundWithoutYearAndPlace at its default, so the year is
    // not blamed and the plain text is expected.
    const struct
    {
        const char *name;
        Search search;
        QList<Photo> photos;
        // nullopt means that no hint is shown: the query is blank, or something was found.
        std::optional<QString> hint;
    } cases[] = {
        {"no search", {.text = u""_s}, unread, std::nullopt},
        {"only spaces", {.text = u"  "_s}, unread, std::nullopt},
        {"found something", {.text = u"закат"_s, .shownCount = 1}, unread, std::nullopt},
        {"index read", {.text = u" закат "_s}, read, nothing},
        {"empty catalog", {.text = u"закат"_s}, {}, nothing},
        {"a year that hides nothing the search would find",
         {.text = u"закат"_s, .year = u"2019"_s},
         read,
         nothing},
    };
    for (const auto &each : cases)
        EXPECT_EQ(EmptySearchHint::text(each.search, each.photos), each.hint) << each.name;

    // Only the beginning and the menu command are compared, so the words between them may change
    // freely.
    const std::optional<QString> unreadHint = EmptySearchHint::text({.text = u"закат"_s}, unread);
    ASSERT_TRUE(unreadHint);
    EXPECT_TRUE(unreadHint->startsWith(nothing));
    EXPECT_TRUE(unreadHint->contains(u"«Файл → Дополнить поисковый индекс…»"_s));
}

TEST(EmptySearchHint, NamesTheYearOrPlaceThatHidesTheMatchesInsteadOfTheIndex)
{
    // The index is unread on purpose: a filter that hides matches is the reason worth giving.
    const QList<Photo> unread{Photo{.id = u"p1"_s, .rel = u"a.jpg"_s}};
    using Search = EmptySearchHint::Search;
    // The count of matches without the filters leads to the second sentence, and the filters in
    // force decide its advice. For the year, yearStripShown picks the control to name: 3 matches
    // with the strip hidden point to «Сбросить год», 1 match with it shown to «Все годы». With
    // both filters set, the sentence turns plural and names both controls.
    const struct
    {
        const char *name;
        Search search;
        // Not optional, unlike in the table above: each case here must produce a hint.
        QString hint;
    } cases[] = {
        {"year, strip hidden",
         {.text = u"закат"_s, .foundWithoutYearAndPlace = 3, .year = u"2019"_s},
         u"По запросу «закат» за 2019 год ничего не найдено. Без этого фильтра найдено фотографий: 3 — "
         u"нажми «Сбросить год»."_s},
        {"year, strip shown",
         {.text = u"закат"_s, .foundWithoutYearAndPlace = 1, .year = u"2019"_s, .yearStripShown = true},
         u"По запросу «закат» за 2019 год ничего не найдено. Без этого фильтра найдено фотографий: 1 — "
         u"выбери «Все годы»."_s},
        {"undated",
         {.text = u"закат"_s, .foundWithoutYearAndPlace = 2, .year = u"Без даты"_s},
         u"По запросу «закат» среди фотографий без даты ничего не найдено. Без этого фильтра найдено "
         u"фотографий: 2 — нажми «Сбросить год»."_s},
        {"place",
         {.text = u"закат"_s, .foundWithoutYearAndPlace = 4, .place = u"Нарва, Эстония"_s},
         u"По запросу «закат» в месте «Нарва, Эстония» ничего не найдено. Без этого фильтра найдено "
         u"фотографий: 4 — нажми «Сбросить фильтр места»."_s},
        {"both",
         {.text = u"закат"_s, .foundWithoutYearAndPlace = 5, .year = u"2019"_s, .place = u"Москва"_s},
         u"По запросу «закат» за 2019 год в месте «Москва» ничего не найдено. Без этих фильтров найдено "
         u"фотографий: 5 — нажми «Сбросить год» и «Сбросить фильтр места»."_s},
        {"both, strip shown",
         {.text = u"закат"_s,
          .foundWithoutYearAndPlace = 5,
          .year = u"2019"_s,
          .yearStripShown = true,
          .place = u"Москва"_s},
         u"По запросу «закат» за 2019 год в месте «Москва» ничего не найдено. Без этих фильтров найдено "
         u"фотографий: 5 — выбери «Все годы» и нажми «Сбросить фильтр места»."_s},
    };
    // The comparison is of the whole text, so advice about the index slipping in would fail the
    // case.
    for (const auto &each : cases)
        EXPECT_EQ(EmptySearchHint::text(each.search, unread), each.hint) << each.name;
}
