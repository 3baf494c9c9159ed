/*
 * Checks how typed description and keyword edits, each with a mode of keep, add or clear, become a
 * set of changes and then JSON. Two helpers build an edit with one field in add mode and leave the
 * other at its default, so the JSON shows that field alone. Tests then read ready() and changed()
 * for the state of the edit and compare changes().json() byte for byte, which makes key order and
 * spacing part of the contract.
 */
#include "model/MetadataTextEdits.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

MetadataTextEdits addingDescription(const QString &text)
{
    return {.descriptionMode = MetadataTextMode::add, .description = text};
}

MetadataTextEdits addingKeywords(const QString &text)
{
    return {.keywordMode = MetadataTextMode::add, .keywords = text};
}

} // namespace

TEST(MetadataTextMode, RawValuesTitlesAndStrictParsing)
{
    const struct
    {
        MetadataTextMode mode;
        const char *raw;
        QString title;
    } table[] = {
        {MetadataTextMode::keep, "keep", QStringLiteral("Не менять")},
        {MetadataTextMode::add, "add", QStringLiteral("Добавить")},
        {MetadataTextMode::clear, "clear", QStringLiteral("Очистить")},
    };
    // This is an ASSERT because the loop below indexes allCases by table position and would read
    // past its end if it were shorter. Comparing by position also fixes the order keep, add,
    // clear.
    ASSERT_EQ(MetadataTextModes::allCases.size(), std::size(table));
    for (size_t i = 0; i < std::size(table); ++i) {
        EXPECT_EQ(MetadataTextModes::allCases[i], table[i].mode);
        EXPECT_EQ(MetadataTextModes::rawValue(table[i].mode), QLatin1String(table[i].raw));
        EXPECT_EQ(MetadataTextModes::title(table[i].mode), table[i].title);
        EXPECT_EQ(MetadataTextModes::fromRawValue(QLatin1String(table[i].raw)), table[i].mode);
    }
    // Parsing neither trims nor folds case: "Add" and " add" give no value, just like an unknown
    // word or an empty string.
    for (const char *other : {"set", "Add", "KEEP", "", " add"})
        EXPECT_FALSE(MetadataTextModes::fromRawValue(QLatin1String(other))) << other;
}

TEST(MetadataTextEdits, InitialValueChangesNothing)
{
    const MetadataTextEdits edits;
    EXPECT_FALSE(edits.changed());
    // Ready does not mean changed: an untouched edit is ready and still yields an empty object.
    EXPECT_TRUE(edits.ready());
    EXPECT_TRUE(edits.changes().isEmpty());
    EXPECT_EQ(edits.changes().json(), QByteArray("{}"));
}

TEST(MetadataTextEdits, DescriptionIsSentAsTypedAndNeedsText)
{
    // Space, newline, tab and U+2028 all count as blank, so this text leaves nothing to add.
    EXPECT_FALSE(addingDescription(QStringLiteral(" \n\t\u2028 ")).ready());

    const MetadataTextEdits word = addingDescription(QStringLiteral("  Закат  "));
    EXPECT_TRUE(word.ready());
    EXPECT_TRUE(word.changed());
    // Blanks matter only for deciding whether there is text. The two spaces on each side of the
    // word must reach the JSON unchanged.
    EXPECT_EQ(word.changes().json(),
              QStringLiteral(R"({"description":"  Закат  ","descriptionMode":"add"})").toUtf8());

    MetadataTextEdits cleared = word;
    cleared.descriptionMode = MetadataTextMode::clear;
    EXPECT_TRUE(cleared.ready());
    // Clearing sends an empty description and no descriptionMode key, although the typed text is
    // still held.
    EXPECT_EQ(cleared.changes().json(), QByteArray(R"({"description":""})"));
    // The typed text survives the switch and is offered again in add mode.
    EXPECT_EQ(cleared.description, QStringLiteral("  Закат  "));
}

TEST(MetadataTextEdits, KeywordLinesSplitAtEveryBreakAndAreTrimmedOfBlanks)
{
    const struct
    {
        const char *what;
        QString typed;
        QList<QString> lines;
    } cases[] = {
        {"mixed lines",
         QStringLiteral(" море \n\nлето\r\n   \n море"),
         {QStringLiteral("море"), QStringLiteral("лето"), QStringLiteral("море")}},
        {"every break",
         QStringLiteral("a\vb\fc\rd\u0085e\u2028f\u2029g"),
         {"a", "b", "c", "d", "e", "f", "g"}},
        {"no-break space and tab trimmed", QStringLiteral("\u00a0\tлес\u00a0 "), {QStringLiteral("лес")}},
        {"commas do not split", QStringLiteral("море, лето"), {QStringLiteral("море, лето")}},
        {"blank lines only", QStringLiteral("\n \r\n\t\n"), {}},
        {"empty", QString(), {}},
    };
    // An edit in add mode is ready exactly when at least one line remains. In "mixed lines" the
    // empty and blank lines drop out and three remain, with the repeated word kept, so duplicates
    // are not merged here.
    for (const auto &c : cases) {
        const MetadataTextEdits edits = addingKeywords(c.typed);
        EXPECT_EQ(edits.keywordLines(), c.lines) << c.what;
        EXPECT_EQ(edits.ready(), !c.lines.isEmpty()) << c.what;
    }
}

TEST(MetadataTextEdits, KeywordsAddAndClearGiveTheirKeys)
{
    const MetadataTextEdits added = addingKeywords(QStringLiteral(" море \n\nлето\r\n   \n море"));
    EXPECT_EQ(added.changes().json(),
              QStringLiteral(R"({"keywords":["море","лето","море"],"keywordsMode":"add"})").toUtf8());

    MetadataTextEdits cleared = added;
    cleared.keywordMode = MetadataTextMode::clear;
    // Clearing sends an empty array without keywordsMode, whatever lines are still typed in.
    EXPECT_EQ(cleared.changes().json(), QByteArray(R"({"keywords":[]})"));

    const MetadataTextEdits both{.descriptionMode = MetadataTextMode::clear,
                                 .keywordMode = MetadataTextMode::clear};
    EXPECT_EQ(both.changes().json(), QByteArray(R"({"description":"","keywords":[]})"));
}

TEST(MetadataChanges, AllKeysAndAPlaceThatCannotBeWritten)
{
    // The keywords are set first here but come last in the JSON, so key order does not follow the
    // order of assignment. The unset country, region and place are written as empty strings, while
    // the unset latitude and longitude get no key.
    MetadataChanges changes = addingKeywords(QStringLiteral("море")).changes();
    changes.shotDate = QStringLiteral("04.07.2021 00:00:00");
    changes.location = ShootingLocation{.city = QStringLiteral("Казань"), .manual = false};
    EXPECT_EQ(changes.json(),
              QStringLiteral(R"({"shotDate":"04.07.2021 00:00:00","location":{"country":"","city":"Казань",)"
                             R"("region":"","place":"","approximate":false,"manual":false},)"
                             R"("keywords":["море"],"keywordsMode":"add"})")
                  .toUtf8());

    MetadataChanges broken;
    // JSON has no way to write infinity. One such coordinate drops the whole location, even with a
    // valid longitude, and isEmpty() must agree with json() about that.
    broken.location = ShootingLocation{.latitude = std::numeric_limits<double>::infinity(), .longitude = 1};
    EXPECT_TRUE(broken.isEmpty());
    EXPECT_EQ(broken.json(), QByteArray("{}"));
}
