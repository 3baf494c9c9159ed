/*
 * Covers five small text and grouping rules, each by direct calls with no shared state: the year a
 * photo is grouped under, the normal form used for searching, splitting into the characters a
 * reader sees, ordering by code point, and the choice between a face's person and a suggested one.
 * Many rows hold inputs where working on raw UTF-16 code units would give another answer.
 */
#include "model/GraphemeClusters.h"
#include "model/PeopleGrouping.h"
#include "model/PhotoTextSearch.h"
#include "model/PhotoYear.h"
#include "model/PlainTextOrder.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(PhotoYear, KeyIsAPlausibleLeadingYear)
{
    // The key is the first four characters if they read as a number above zero. Hence 0000 and
    // -001 are undated, 0987 keeps its leading zero, and +999 passes with its sign as part of the
    // key. Full-width digits do not count as digits.
    const struct
    {
        std::optional<QString> date;
        QString key;
    } cases[] = {
        {std::nullopt, QStringLiteral("Без даты")},
        {QString(), QStringLiteral("Без даты")},
        {QStringLiteral("202"), QStringLiteral("Без даты")},
        {QStringLiteral("2021-03-04"), QStringLiteral("2021")},
        {QStringLiteral("2021"), QStringLiteral("2021")},
        {QStringLiteral("0000-01-01"), QStringLiteral("Без даты")},
        {QStringLiteral("0987-01-01"), QStringLiteral("0987")},
        {QStringLiteral("abcd-01-01"), QStringLiteral("Без даты")},
        {QStringLiteral("20x1"), QStringLiteral("Без даты")},
        {QStringLiteral("-001"), QStringLiteral("Без даты")},
        {QStringLiteral("+999"), QStringLiteral("+999")},
        // The fourth character carries a combining mark: not a number.
        {QStringLiteral("2021") + QChar(0x0301), QStringLiteral("Без даты")},
        {QStringLiteral("２０２１"), QStringLiteral("Без даты")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PhotoYear::key(c.date), c.key) << c.date.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(PhotoTextSearch, ComposesThenLowersWithoutTrimming)
{
    // Composition comes before lowering, so Е with a separate diaeresis ends as the single letter
    // ё. In the row that starts with Ё and a further diaeresis, the extra mark has nothing left to
    // compose with and stays. Blanks, line breaks and a zero character pass through.
    const struct
    {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("IMG_001.JPG"), QStringLiteral("img_001.jpg")},
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("  Two  Blanks "), QStringLiteral("  two  blanks ")},
        {QStringLiteral("Е") + QChar(0x0308) + QStringLiteral("лка"), QStringLiteral("ёлка")},
        {QStringLiteral("ÉCOLE"), QStringLiteral("école")},
        {QStringLiteral("Line\nBreak"), QStringLiteral("line\nbreak")},
        {QStringLiteral("ÀÞ×ß ЁЀЯ ёя"), QStringLiteral("àþ×ß ёѐя ёя")},
        // Outside Latin-1 and basic Cyrillic the full mapping applies.
        {QStringLiteral("ŁÓDŹ ΣΑ"), QStringLiteral("łódź σα")},
        {QStringLiteral("Ё\u0308"), QStringLiteral("ё\u0308")},
        {QString(QChar(0)) + QStringLiteral("A"), QString(QChar(0)) + QStringLiteral("a")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PhotoTextSearch::normalized(c.in), c.out) << c.in.toStdString();
}

TEST(GraphemeClusters, CountsUserPerceivedCharacters)
{
    const QString text = QStringLiteral("e") + QChar(0x0301) + QStringLiteral("\r\nab");
    const QList<QStringView> clusters = GraphemeClusters::leading(text, 10);
    // Six code units make four clusters: e with its accent, the CR LF pair, a and b. The limit of
    // 10 is only an upper bound.
    ASSERT_EQ(clusters.size(), 4);
    EXPECT_EQ(clusters[0].size(), 2);
    EXPECT_EQ(clusters[1], u"\r\n");
    EXPECT_EQ(GraphemeClusters::leading(u"abcdef", 3).size(), 3);
    EXPECT_TRUE(GraphemeClusters::leading(u"", 3).isEmpty());
}

TEST(PlainTextOrder, ComparesByCodePoint)
{
    EXPECT_LT(PlainTextOrder::compare(u"B", u"a"), 0);
    EXPECT_LT(PlainTextOrder::compare(u"a", u"ab"), 0);
    EXPECT_EQ(PlainTextOrder::compare(u"ab", u"ab"), 0);
    // U+1F600 (a surrogate pair) comes after U+FF21 by code point, though not by code unit.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    // The emoji's first code unit is 0xD83D, which is below 0xFF21, so a comparison unit by unit
    // would give the opposite sign.
    EXPECT_GT(PlainTextOrder::compare(emoji, u"\uFF21"), 0);
    EXPECT_LT(PlainTextOrder::compare(u"\uFF21", emoji), 0);
}

TEST(PeopleGrouping, OwnerOfAFace)
{
    const QString p = QStringLiteral("p");
    const QString s = QStringLiteral("s");
    // The suggestion wins only when the middle argument is 0 and a suggestion exists; 1 and 2 both
    // keep the person.
    EXPECT_EQ(PeopleGrouping::owner(p, 1, s), p);
    EXPECT_EQ(PeopleGrouping::owner(p, 0, s), s);
    EXPECT_EQ(PeopleGrouping::owner(p, 0, std::nullopt), p);
    EXPECT_EQ(PeopleGrouping::owner(p, 2, s), p);
}
