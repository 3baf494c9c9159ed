/*
 * Checks the JSON text that the writer produces from chained calls, comparing bytes so that key
 * order, separators and number forms all count. Objects and arrays are opened and closed by
 * explicit calls, and a lone value is a valid document too. The last test covers the helper that
 * turns a list of ids into one string.
 */
#include "model/JsonWriter.h"

#include <gtest/gtest.h>
#include <limits>

TEST(JsonWriter, KeepsKeyOrderAndSkipsAbsentOptionals)
{
    // An empty optional drops its key as well as its value, whereas an optional holding false is
    // written. The whole number 1.0 comes out as 1.
    JsonWriter w;
    w.beginObject()
        .field(u"z", QStringLiteral("last first"))
        .field(u"a", qint64(-3))
        .field(u"missing", std::optional<QString>())
        .field(u"flag", std::optional<bool>(false))
        .field(u"ids", QList<QString>{QStringLiteral("1"), QStringLiteral("2")})
        .key(u"box")
        .beginArray()
        .value(0.25)
        .value(1.0)
        .endArray()
        .endObject();
    EXPECT_EQ(w.data(),
              QByteArray(R"({"z":"last first","a":-3,"flag":false,"ids":["1","2"],"box":[0.25,1]})"));
}

TEST(JsonWriter, EscapesTextAndKeepsUnicode)
{
    const struct
    {
        QString text;
        QByteArray json;
    } cases[] = {
        {QStringLiteral("a\"b\\c"), R"("a\"b\\c")"},
        {QStringLiteral("line\nnext\ttab"), R"("line\nnext\ttab")"},
        {QString(QChar(0x01)), R"("\u0001")"},
        {QStringLiteral("Фото"), "\"Фото\""},
    };
    for (const auto &c : cases) {
        JsonWriter w;
        w.value(c.text);
        EXPECT_EQ(w.data(), c.json) << c.text.toStdString();
    }
}

// JSON has no NaN, so it is written as 0. The smallest qint64 must keep every digit, which a
// detour through double would not guarantee for integers of that size.
TEST(JsonWriter, NumbersAreShortestAndAlwaysValidJson)
{
    JsonWriter w;
    w.beginArray()
        .value(0.5)
        .value(std::numeric_limits<qint64>::min())
        .value(std::numeric_limits<double>::quiet_NaN())
        .value(-0.0)
        .endArray();
    // Negative zero keeps a fraction so that a reader takes it for the number it is, not integer 0.
    EXPECT_EQ(w.data(), QByteArray("[0.5,-9223372036854775808,0,-0.0]"));
}

TEST(JsonWriter, ListOfIdsAsOneArgument)
{
    EXPECT_EQ(jsonTextOfStrings({}), QStringLiteral("[]"));
    EXPECT_EQ(jsonTextOfStrings({QStringLiteral("p1"), QStringLiteral("п2")}),
              QStringLiteral(R"(["p1","п2"])"));
}
