/*
 * Checks the Russian text for a count of photos, whose noun changes with the number's last digits,
 * by pairing each count with its whole expected text.
 */
#include "model/CountText.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <limits>

TEST(CountTextTest, TheNounTakesTheFormItsLastTwoDigitsAskFor)
{
    struct Case
    {
        qint64 count;
        const char *text;
    };
    // Endings 11 to 14 take the same form as 5, so 111 differs from both 101 and 121. The sign
    // plays no part: -12 reads like 12. The smallest qint64 has no positive counterpart in the
    // type and ends in 08.
    const Case cases[] = {
        {0, "0 фотографий"},
        {1, "1 фотография"},
        {2, "2 фотографии"},
        {4, "4 фотографии"},
        {5, "5 фотографий"},
        {11, "11 фотографий"},
        {12, "12 фотографий"},
        {14, "14 фотографий"},
        {20, "20 фотографий"},
        {21, "21 фотография"},
        {22, "22 фотографии"},
        {25, "25 фотографий"},
        {101, "101 фотография"},
        {111, "111 фотографий"},
        {112, "112 фотографий"},
        {121, "121 фотография"},
        {1000001, "1000001 фотография"},
        {-1, "-1 фотография"},
        {-12, "-12 фотографий"},
        {std::numeric_limits<qint64>::min(), "-9223372036854775808 фотографий"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(countText(c.count, Nouns::photos), QString::fromUtf8(c.text)) << c.count;
}
