/*
 * Checks the way from a person's name to a letter and from a letter's button to a person. The
 * functions reduce names to initials and keep the first person for each; the rail enables the
 * buttons that have such a person and emits that person's id on a click. Letters outside the
 * Russian and Latin alphabets get extra buttons that come and go with the people.
 */
#include "people/PeopleAlphabet.h"

#include "people/PeopleAlphabetRail.h"
#include "support/CatalogFixtures.h"
#include "support/WidgetTestApplication.h"

#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using namespace fixture;

TEST(PeopleAlphabetTest, ANamesLetterIsItsFirstCharacterUpperCasedOrAHash)
{
    struct Case
    {
        QString name;
        QString letter;
    };
    // Ё keeps apart from Е, and É from E. Leading blanks are skipped, but a leading dash is not,
    // so "-Юрий" goes under the hash. Upper-casing may lengthen a letter: ß becomes SS.
    for (const Case &c : {Case{"ёжик", "Ё"}, Case{"Елена", "Е"}, Case{"zoe", "Z"}, Case{"émile", "É"},
                          // A decomposed é is composed first.
                          Case{QStringLiteral("e") + QChar(0x301) + QStringLiteral("mile"), "É"},
                          Case{"42", "#"}, Case{"  Анна", "А"}, Case{"   ", "#"}, Case{"", "#"},
                          Case{"-Юрий", "#"}, Case{"ßeta", "SS"}, Case{"日本", "日"}}) {
        EXPECT_EQ(PeopleAlphabet::initial(c.name), c.letter) << c.name.toStdString();
    }
}

TEST(PeopleAlphabetTest, EachLetterLeadsToTheFirstPersonInTheListsOrder)
{
    const QList<Person> people = {person("a", "ёжик"),  person("b", "Елена"), person("c", "Zoe"),
                                  person("d", "émile"), person("e", "42"),    person("f", "Ёлка")};
    const auto destinations = PeopleAlphabet::destinations(people);
    // Six people give five letters, as ёжик and Ёлка share Ё and the earlier one, a, is kept.
    ASSERT_EQ(destinations.size(), 5);
    EXPECT_EQ(destinations[0], (std::pair<QString, QString>{"Ё", "a"}));
    EXPECT_EQ(destinations[4], (std::pair<QString, QString>{"#", "e"}));
    EXPECT_EQ(PeopleAlphabet::extraLetters(destinations), (QList<QString>{"É", "#"}));
    EXPECT_EQ(PeopleAlphabet::russian().size(), 33);
    EXPECT_EQ(PeopleAlphabet::russian()[6], QStringLiteral("Ё"));
    EXPECT_EQ(PeopleAlphabet::latin().size(), 26);
}

TEST(PeopleAlphabetRailTest, OnlyLettersWithNamesAreEnabledAndExtraLettersFollowTheAlphabets)
{
    PeopleAlphabetRail rail;
    QSignalSpy selected(&rail, &PeopleAlphabetRail::selected);
    EXPECT_FALSE(rail.button(QStringLiteral("А"))->isEnabled());
    EXPECT_EQ(rail.button(QStringLiteral("А"))->toolTip(), QStringLiteral("Имен на эту букву пока нет"));
    rail.setPeople({person("a", "ёжик"), person("b", "Елена"), person("c", "Zoe"), person("d", "émile"),
                    person("e", "42")});
    EXPECT_TRUE(rail.button(QStringLiteral("Ё"))->isEnabled());
    EXPECT_TRUE(rail.button(QStringLiteral("Z"))->isEnabled());
    EXPECT_FALSE(rail.button(QStringLiteral("Ж"))->isEnabled());
    EXPECT_EQ(rail.extraLetters(), (QList<QString>{"É", "#"}));
    EXPECT_EQ(rail.button(QStringLiteral("Е"))->toolTip(), QStringLiteral("Перейти к именам на «Е»"));
    rail.button(QStringLiteral("Е"))->click();
    rail.button(QStringLiteral("Ж"))->click();
    // The button for Ж is disabled, so its click emits nothing and the one signal is from Е.
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].toString(), QStringLiteral("b"));
    rail.setPeople({});
    EXPECT_TRUE(rail.extraLetters().isEmpty());
    // An extra letter's button is gone once nobody needs it, and the lookup returns null.
    EXPECT_FALSE(rail.button(QStringLiteral("É")));
}

} // namespace
