#include "map/CitySuggestions.h"
#include "map/GeonamesCities.h"
#include "platform/MessageCatalog.h"
#include "support/Utf8Text.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// A compiled gettext catalog of the pairs, written as msgfmt lays it out.
QByteArray moFile(const QList<std::pair<QByteArray, QByteArray>> &pairs, bool bigEndian = false)
{
    QByteArray out;
    const auto word = [&](quint32 value) {
        const quint32 stored = bigEndian ? qToBigEndian(value) : qToLittleEndian(value);
        out.append(reinterpret_cast<const char *>(&stored), 4);
    };
    const quint32 count = quint32(pairs.size());
    const quint32 originals = 28, translations = originals + 8 * count;
    quint32 strings = translations + 8 * count;
    word(0x950412de);
    word(0);
    word(count);
    word(originals);
    word(translations);
    word(0);
    word(0);
    QByteArray texts;
    QList<quint32> idAt, textAt;
    for (const auto &[id, text] : pairs) {
        idAt.append(strings + quint32(texts.size()));
        texts.append(id).append('\0');
    }
    for (const auto &[id, text] : pairs) {
        textAt.append(strings + quint32(texts.size()));
        texts.append(text).append('\0');
    }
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

QStringList proposals(CitySuggestions &suggestions, const QString &typed, const QString &country = {})
{
    suggestions.query(typed, country);
    QStringList out;
    for (const CitySuggestions::Proposal &proposal : suggestions.results())
        out.append(proposal.title + QStringLiteral(" — ") + proposal.subtitle);
    return out;
}

} // namespace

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
    for (const QByteArray &damaged : {QByteArray(), QByteArray("not a catalog at all, really"),
                                      whole.left(whole.size() - 3), whole.left(40)})
        EXPECT_EQ(MessageCatalog::parse(damaged).size(), 0) << damaged.size();
}

// The naming rule's cases, shared with the stand-in's test of its own gazetteer, so that the city
// proposals and the places the stand-in names give a settlement's region alike.
TEST(GeonamesCities, SettlementsRegionsAndCountriesAreNamedInRussianAsTheTableSays)
{
    QFile file(QStringLiteral(KESTRELA_SETTLEMENT_NAMES_TABLE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject countries = table.value(u"countries").toObject();
    QList<std::pair<QByteArray, QByteArray>> translations;
    const QJsonObject texts = table.value(u"translations").toObject();
    for (auto it = texts.begin(); it != texts.end(); ++it)
        translations.append({it.key().toUtf8(), it.value().toString().toUtf8()});
    QList<GeonamesCities::Entry> entries;
    QList<std::pair<QString, QJsonArray>> expected;
    for (const QJsonValue &value : table.value(u"cases").toArray()) {
        const QJsonObject test = value.toObject();
        const QJsonArray entry = test.value(u"entry").toArray();
        entries.append({.id = entry[0].toString().toUtf8(),
                        .name = entry[1].toString(),
                        .regionCode = entry[2].toString().toUtf8(),
                        .region = entry[3].toString(),
                        .countryCode = entry[4].toString().toUtf8(),
                        .country = entry[5].toString(),
                        .population = quint32(entry[6].toInteger())});
        if (test.value(u"named").isArray())
            expected.append({test.value(u"why").toString(), test.value(u"named").toArray()});
    }
    ASSERT_GT(expected.size(), 5);
    const QList<City> cities =
        GeonamesCities::named(entries, MessageCatalog::parse(moFile(translations)),
                              [&](const QString &code) { return countries.value(code).toString(); });
    ASSERT_EQ(cities.size(), expected.size());
    for (qsizetype i = 0; i < cities.size(); ++i) {
        const auto &[why, named] = expected[i];
        SCOPED_TRACE(why.toStdString());
        EXPECT_EQ(cities[i].name, named[0].toString());
        EXPECT_EQ(cities[i].region, named[1].toString());
        EXPECT_EQ(cities[i].country, named[2].toString());
    }
    // The Latin name is kept beside a Russian one, for proposals typed in either.
    EXPECT_EQ(cities[0].latinName, u"Stara Zagora");
    EXPECT_EQ(cities[7].latinName, QString()) << "a settlement without a Russian name has one name";
}

TEST(GeonamesCities, TheInstalledGazetteerAnswersLatinAndRussianWithoutTouchingTheLocale)
{
    const char *const languageBefore = std::getenv("LANGUAGE");
    const std::string language = languageBefore ? languageBefore : "(unset)";
    const std::string messages = std::setlocale(LC_MESSAGES, nullptr);

    CityGazetteer gazetteer(GeonamesCities::load());
    ASSERT_GT(gazetteer.index()->size(), 20'000);
    const char *const languageAfter = std::getenv("LANGUAGE");
    EXPECT_EQ(languageAfter ? languageAfter : "(unset)", language);
    EXPECT_EQ(std::setlocale(LC_MESSAGES, nullptr), messages);

    CitySuggestions suggestions(gazetteer);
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
        ASSERT_FALSE(found.isEmpty()) << test.typed;
        EXPECT_EQ(found.first(), t(test.first)) << test.typed;
    }
}
