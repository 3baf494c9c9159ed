#include "grid/EmptySearchHint.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(EmptySearchHint, SaysWhyASearchFoundNothingAndWhetherTheIndexWasRead)
{
    const QList<Photo> unread{Photo{.id = u"p1"_s, .rel = u"a.jpg"_s}};
    const QList<Photo> read{Photo{.id = u"p1"_s, .rel = u"a.jpg"_s},
                            Photo{.id = u"p2"_s, .searchText = u"море"_s}};
    const QString nothing = u"По запросу «закат» ничего не найдено."_s;
    const struct
    {
        const char *name;
        QString search;
        qsizetype shown;
        QList<Photo> photos;
        std::optional<QString> hint;
    } cases[] = {
        {"no search", u""_s, 0, unread, std::nullopt},
        {"only spaces", u"  "_s, 0, unread, std::nullopt},
        {"found something", u"закат"_s, 1, unread, std::nullopt},
        {"index read", u" закат "_s, 0, read, nothing},
        {"empty catalog", u"закат"_s, 0, {}, nothing},
    };
    for (const auto &each : cases)
        EXPECT_EQ(EmptySearchHint::text(each.search, each.shown, each.photos), each.hint) << each.name;

    const std::optional<QString> unreadHint = EmptySearchHint::text(u"закат"_s, 0, unread);
    ASSERT_TRUE(unreadHint);
    EXPECT_TRUE(unreadHint->startsWith(nothing));
    EXPECT_TRUE(unreadHint->contains(u"«Файл → Дополнить поисковый индекс…»"_s));
}
