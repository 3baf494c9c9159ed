/*
 * Checks the way from a gettext catalog to the city names a user is offered. Catalogs built in
 * memory by moFile are parsed by MessageCatalog, and GeonamesCities::named joins such a catalog
 * with raw entries to give cities their Russian names. The last test leaves the fixtures behind:
 * it loads the installed gazetteer and queries it through CitySuggestions, so it depends on the
 * data of the machine it runs on.
 */
#include "map/CitySuggestions.h"
#include "map/GeonamesCities.h"
#include "platform/MessageCatalog.h"
#include "support/Utf8Text.h"

#include <QtEndian>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// A compiled gettext catalog of the pairs, written as msgfmt lays it out.
QByteArray moFile(const QList<std::pair<QByteArray, QByteArray>> &pairs, bool bigEndian = false)
{
    QByteArray out;
    // Appends one 32-bit number in the chosen byte order. The header and both tables go through
    // it; the texts are plain bytes and are the same in either order.
    const auto word = [&](quint32 value) {
        const quint32 stored = bigEndian ? qToBigEndian(value) : qToLittleEndian(value);
        out.append(reinterpret_cast<const char *>(&stored), 4);
    };
    const quint32 count = quint32(pairs.size());
    // The header is seven words, 28 bytes, and a table entry is a length and an offset, 8 bytes.
    // Three pairs put the originals at 28, the translations at 28 + 24 = 52 and the first string
    // at 76.
    const quint32 originals = 28, translations = originals + 8 * count;
    quint32 strings = translations + 8 * count;
    word(0x950412de);
    word(0);
    word(count);
    word(originals);
    word(translations);
    // The last two header words describe the optional hash table, left out here.
    word(0);
    word(0);
    QByteArray texts;
    QList<quint32> idAt, textAt;
    // Offsets count from the start of the file, hence the added strings. With the first test's
    // pairs the empty id sits at 76 and takes one byte for its terminator, "2988507" starts at 77
    // and "BG.59" at 85. Ids keep the order given; nothing sorts them.
    for (const auto &[id, text] : pairs) {
        idAt.append(strings + quint32(texts.size()));
        texts.append(id).append('\0');
    }
    for (const auto &[id, text] : pairs) {
        textAt.append(strings + quint32(texts.size()));
        texts.append(text).append('\0');
    }
    // Lengths leave out the terminating zero byte, as the format has it, though the offsets above
    // allow for it.
    for (int i = 0; i < pairs.size(); ++i) {
        word(quint32(pairs[i].first.size()));
        word(idAt[i]);
    }
    for (int i = 0; i < pairs.size(); ++i) {
        word(quint32(pairs[i].second.size()));
        word(textAt[i]);
    }
    return out + texts;
}

// Runs one query and flattens its results to "title — subtitle", in the order offered, so that a
// case can compare a single string.
QStringList proposals(CitySuggestions &suggestions, const QString &typed, const QString &country = {})
{
    suggestions.query(typed, country);
    QStringList out;
    for (const CitySuggestions::Proposal &proposal : suggestions.results())
        out.append(proposal.title + QStringLiteral(" — ") + proposal.subtitle);
    return out;
}

} // namespace

// Parses the same pairs in both byte orders, then expects a damaged file to give an empty catalog
// rather than the part that could still be read.
TEST(MessageCatalog, ReadsEitherByteOrderAndRefusesDamagedFiles)
{
    const QList<std::pair<QByteArray, QByteArray>> pairs = {
        {"", "Content-Type: text/plain; charset=UTF-8\n"}, {"2988507", "Париж"}, {"BG.59", "Стара-Загора"}};
    for (const bool bigEndian : {false, true}) {
        const MessageCatalog catalog = MessageCatalog::parse(moFile(pairs, bigEndian));
        EXPECT_EQ(catalog.size(), 2) << "the header is no translation";
        EXPECT_EQ(catalog.text("2988507"), t("Париж"));
        EXPECT_EQ(catalog.text("BG.59"), t("Стара-Загора"));
        EXPECT_EQ(catalog.text("missing"), QString());
    }
    const QByteArray whole = moFile(pairs);
    // The cut by three bytes takes the end of the last translation while header and tables stay
    // whole; the cut to 40 bytes ends inside the table of originals, which runs from 28 to 52.
    for (const QByteArray &damaged : {QByteArray(), QByteArray("not a catalog at all, really"),
                                      whole.left(whole.size() - 3), whole.left(40)})
        EXPECT_EQ(MessageCatalog::parse(damaged).size(), 0) << damaged.size();
}

// Feeds six entries and a small catalog through named() and compares name, Latin name, region and
// country, including the cases where one of them has to stay empty.
TEST(GeonamesCities, RussianNamesForSettlementsRegionsAndCountries)
{
    using Entry = GeonamesCities::Entry;
    const QList<Entry> entries = {
        {.id = "726848",
         .name = t("Stara Zagora"),
         .regionCode = "59",
         .region = t("Stara Zagora"),
         .countryCode = "BG",
         .country = t("Bulgaria"),
         .population = 143'431},
        {.id = "119505",
         .name = t("Qazvin"),
         .regionCode = "38",
         .region = t("Qazvīn"),
         .countryCode = "IR",
         .country = t("Iran"),
         .population = 333'635},
        {.id = "2988507",
         .name = t("Paris"),
         .regionCode = "11",
         .region = t("Île-de-France Region"),
         .countryCode = "FR",
         .country = t("France"),
         .population = 2'138'551},
        {.id = "524901",
         .name = t("Moscow"),
         .regionCode = "48",
         .region = t("Moscow"),
         .countryCode = "RU",
         .country = t("Russia"),
         .population = 10'381'222},
        {.id = "2960316",
         .name = t("Luxembourg"),
         .regionCode = "LU",
         .region = t("Luxembourg"),
         .countryCode = "LU",
         .country = t("Luxembourg"),
         .population = 76'684},
        {.id = "1",
         .name = t("Nowhere"),
         .regionCode = "01",
         .region = t("Qazvīn"),
         .countryCode = "XY",
         .country = t("Utopia"),
         .population = 20'000},
    };
    // RU.48 is the one region key here. The regions of Stara Zagora and Qazvin must therefore get
    // their Russian names from the settlement of the same name in the same country, and "Qazvīn"
    // has to match "Qazvin" despite the macron.
    const MessageCatalog russian = MessageCatalog::parse(moFile({{"726848", "Стара-Загора"},
                                                                 {"119505", "Казвин"},
                                                                 {"2988507", "Париж"},
                                                                 {"524901", "Москва"},
                                                                 {"RU.48", "Москва"}}));
    const QList<City> cities = GeonamesCities::named(entries, russian);
    // The loop below pairs cities with expected by position, so a different count must stop the
    // test before it reads past the table.
    ASSERT_EQ(cities.size(), 6);
    // latinName is filled where a translation replaced the Latin name; an untranslated city keeps
    // the Latin one as its name and leaves latinName empty.
    const struct
    {
        QString name, latinName, region, country;
    } expected[] = {
        {t("Стара-Загора"), t("Stara Zagora"), t("Стара-Загора"), t("Болгария")},
        {t("Казвин"), t("Qazvin"), t("Казвин"), t("Иран")},
        // A region with no Russian name has none rather than its Latin one.
        {t("Париж"), t("Paris"), QString(), t("Франция")},
        {t("Москва"), t("Moscow"), t("Москва"), t("Россия")},
        // Named after its country.
        {t("Luxembourg"), QString(), t("Люксембург"), t("Люксембург")},
        // No translation, a region named after a settlement of another country, no ICU name.
        {t("Nowhere"), QString(), QString(), t("Utopia")},
    };
    for (int i = 0; i < cities.size(); ++i) {
        EXPECT_EQ(cities[i].name, expected[i].name) << i;
        EXPECT_EQ(cities[i].latinName, expected[i].latinName) << i;
        EXPECT_EQ(cities[i].region, expected[i].region) << i;
        EXPECT_EQ(cities[i].country, expected[i].country) << i;
    }
}

TEST(GeonamesCities, TheInstalledGazetteerAnswersLatinAndRussianWithoutTouchingTheLocale)
{
    const char *const languageBefore = std::getenv("LANGUAGE");
    // Copied into strings before loading, since the pointers from getenv and setlocale may not
    // outlive later calls. "(unset)" keeps a missing variable distinct from an empty one.
    const std::string language = languageBefore ? languageBefore : "(unset)";
    const std::string messages = std::setlocale(LC_MESSAGES, nullptr);

    CityGazetteer gazetteer(GeonamesCities::load());
    ASSERT_GT(gazetteer.index()->size(), 20'000);
    const char *const languageAfter = std::getenv("LANGUAGE");
    EXPECT_EQ(languageAfter ? languageAfter : "(unset)", language);
    EXPECT_EQ(std::setlocale(LC_MESSAGES, nullptr), messages);

    CitySuggestions suggestions(gazetteer);
    // Latin, Russian and upper-case input must lead to the same Russian proposal. Paris shows its
    // country alone, while Berlin shows region and country.
    const struct
    {
        const char *typed;
        const char *country;
        const char *first;
    } cases[] = {
        {"Paris", "", "Париж — Франция"},
        {"париж", "", "Париж — Франция"},
        {"Berlin", "", "Берлин — Берлин, Германия"},
        {"Moscow", "", "Москва — Москва, Россия"},
        {"МОСКВА", "", "Москва — Москва, Россия"},
        {"Stara Zagora", "", "Стара-Загора — Стара-Загора, Болгария"},
        {"Qazvin", "", "Казвин — Казвин, Иран"},
    };
    for (const auto &test : cases) {
        const QStringList found = proposals(suggestions, t(test.typed), t(test.country));
        // first() needs a non-empty list, so a query without proposals ends the test here.
        ASSERT_FALSE(found.isEmpty()) << test.typed;
        EXPECT_EQ(found.first(), t(test.first)) << test.typed;
    }
}
