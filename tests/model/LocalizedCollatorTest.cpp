/*
 * Checks text comparison for sorting names: digit runs count as numbers, case is ignored and
 * Russian letters follow the alphabet.
 */
#include "model/LocalizedCollator.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(LocalizedCollator, NumbersByValueCaseIgnored)
{
    const LocalizedCollator collator;
    EXPECT_LT(collator.compare(u"img2", u"img10"), 0);
    EXPECT_LT(collator.compare(u"IMG2.jpg", u"img10.jpg"), 0);
    EXPECT_EQ(collator.compare(u"Фото", u"фото"), 0);
    // By code point ё comes after ж, so plain comparison would reverse these two.
    EXPECT_LT(collator.compare(u"ёж", u"жук"), 0);
}

TEST(LocalizedCollator, RanksShareOneRankForTextsThatCompareTheSame)
{
    const QList<QString> texts{QStringLiteral("img10"), QStringLiteral("IMG2"), QStringLiteral("img2"),
                               QStringLiteral("a")};
    // Ranks have no gaps: the two spellings of img2 share 1, and img10 follows with 2.
    EXPECT_EQ(LocalizedCollator().ranks(texts), (QList<int>{2, 1, 1, 0}));
    EXPECT_TRUE(LocalizedCollator().ranks({}).isEmpty());
}
