/*
 * Checks how a list of names is cleaned and sorted, and how a typed fragment is looked up in such
 * a list. Both tests run tables of cases and compare whole lists, so the order of the results
 * counts as much as their content.
 */
#include "model/NameMatching.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

const QString composed = QStringLiteral("Алёна");
// The same name with its ё written as е plus the combining diaeresis U+0308, six code units
// instead of five. QString's == compares code units, so the two are equal only after
// normalization.
const QString decomposed = QStringLiteral("Але") + QChar(0x0308) + QStringLiteral("на");

} // namespace

TEST(NameMatching, AllNamesDropsBlanksAndDuplicatesAndSorts)
{
    const struct
    {
        const char *what;
        QList<QString> names;
        QList<QString> expected;
    } cases[] = {
        {"blank names dropped, a leading blank kept",
         {QString(), QStringLiteral("  \n\t"), QStringLiteral(" Ира"), QStringLiteral("Ира")},
         {QStringLiteral(" Ира"), QStringLiteral("Ира")}},
        {"composed and decomposed spellings are one name, composed", {decomposed, composed}, {composed}},
        {"case counts for duplicates",
         {QStringLiteral("мария"), QStringLiteral("Мария")},
         {QStringLiteral("мария"), QStringLiteral("Мария")}},
        {"numbers by value",
         {QStringLiteral("Гость 10"), QStringLiteral("Гость 2")},
         {QStringLiteral("Гость 2"), QStringLiteral("Гость 10")}},
        // The interface's Russian collation puts Cyrillic before Latin.
        {"localized, case-insensitive order",
         {QStringLiteral("борис"), QStringLiteral("Anna"), QStringLiteral("Антон"), QStringLiteral("bob")},
         {QStringLiteral("Антон"), QStringLiteral("борис"), QStringLiteral("Anna"), QStringLiteral("bob")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NameMatching::allNames(c.names), c.expected) << c.what;
}

TEST(NameMatching, SuggestionsMatchTrimmedFragmentInAnyCase)
{
    // The list is unsorted, with a blank entry and a decomposed name, yet results come back sorted
    // and composed: "ё" gives Алёна before Пётр, although Пётр stands earlier here. The fragment "
    // пЕТ " is trimmed and finds Петрова but not Пётр, because е and ё stay different letters.
    const QList<QString> names{QStringLiteral("Мария Петрова"), QStringLiteral("Пётр"), decomposed,
                               QStringLiteral("Ivan"), QStringLiteral("  ")};
    const struct
    {
        QString fragment;
        QList<QString> expected;
    } cases[] = {
        {QStringLiteral("   "), {}},
        {QString(), {}},
        {QStringLiteral("  пЕТ "), {QStringLiteral("Мария Петрова")}},
        {QStringLiteral("ал") + QChar(0x0415) + QChar(0x0308), {composed}},
        {QStringLiteral("ё"), {composed, QStringLiteral("Пётр")}},
        {QStringLiteral("VA"), {QStringLiteral("Ivan")}},
        {QStringLiteral("я п"), {QStringLiteral("Мария Петрова")}},
        {QStringLiteral("zz"), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NameMatching::suggestions(names, c.fragment), c.expected) << c.fragment.toStdString();
}
