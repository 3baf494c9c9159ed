/*
 * Checks how StatusTextFit::fit shortens paths inside «» quotes until a caller's measure accepts
 * the text. The measure is a predicate, so the table can count characters and needs no font. Each
 * case checks both the text and whether it fits in the end.
 */
#include "kit/StatusTextFit.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Measured in characters here; the label measures in pixels of its font.
TEST(StatusTextFit, QuotedPathsGiveUpTheirFoldersBeforeTheTextIsCut)
{
    const QString unreadable =
        u"Проверка завершена. Не удалось прочитать: 1 файл — «/home/a/Фото/Плёнка/b.jpg»."_s;
    // The two-path text has 30 characters. For room 28 the longer path drops /p for the ellipsis
    // (29), then /q (27). For room 22 it goes on to 25 with /r gone, then the other path loses /x
    // (24) and /y (22).
    const struct
    {
        const char *name;
        QString text;
        qsizetype room;
        // False means that the text is as short as folders can make it and still exceeds the room.
        StatusTextFit::Fitted fitted;
    } cases[] = {
        {"fits whole", unreadable, 200, {unreadable, true}},
        {"one folder less",
         unreadable,
         unreadable.size() - 1,
         {u"Проверка завершена. Не удалось прочитать: 1 файл — «…/a/Фото/Плёнка/b.jpg»."_s, true}},
        {"down to the file name",
         unreadable,
         62,
         {u"Проверка завершена. Не удалось прочитать: 1 файл — «…/b.jpg»."_s, true}},
        {"still too long: the caller cuts it at its end",
         unreadable,
         20,
         {u"Проверка завершена. Не удалось прочитать: 1 файл — «…/b.jpg»."_s, false}},
        {"the longest path first",
         u"«/x/y/a.jpg», «/p/q/r/s/b.jpg»"_s,
         28,
         {u"«/x/y/a.jpg», «…/r/s/b.jpg»"_s, true}},
        {"then the paths in turn",
         u"«/x/y/a.jpg», «/p/q/r/s/b.jpg»"_s,
         22,
         {u"«…/a.jpg», «…/s/b.jpg»"_s, true}},
        {"quotes without a path are left alone",
         u"Альбом «Лето 2019» сохранён, фотографий: 12"_s,
         10,
         {u"Альбом «Лето 2019» сохранён, фотографий: 12"_s, false}},
        {"an unclosed quote is no path", u"«/a/b/c.jpg"_s, 5, {u"«/a/b/c.jpg"_s, false}},
    };
    for (const auto &test : cases) {
        const auto fitted =
            StatusTextFit::fit(test.text, [&](const QString &text) { return text.size() <= test.room; });
        EXPECT_EQ(fitted.text, test.fitted.text) << test.name;
        EXPECT_EQ(fitted.fits, test.fitted.fits) << test.name;
    }
}
