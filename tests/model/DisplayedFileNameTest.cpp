/*
 * Runs file names through shown and compares each result with a table, then asks isBidiControl
 * whether any direction control is left in it. The table mixes names that must come back unchanged
 * with names whose controls each turn into a bracketed code point. An empty name stays empty.
 */
#include "model/DisplayedFileName.h"

#include <algorithm>
#include <gtest/gtest.h>

TEST(DisplayedFileName, BidiControlsBecomeVisibleMarkersAndNothingElseChanges)
{
    const struct
    {
        QString name;
        QString shown;
    } cases[] = {
        {QStringLiteral("IMG_0001.jpg"), QStringLiteral("IMG_0001.jpg")},
        {QString(), QString()},
        {QString::fromUtf8("Отпуск 2020 — море.heic"), QString::fromUtf8("Отпуск 2020 — море.heic")},
        // Right-to-left text and marks that are not controls stay.
        {QString::fromUtf8("صورة.jpg"), QString::fromUtf8("صورة.jpg")},
        {QString::fromUtf8("e\u0301\u200d.png"), QString::fromUtf8("e\u0301\u200d.png")},
        // The right-to-left override that makes "photo" RLO "gpj.exe" read as "photoexe.jpg".
        {QString::fromUtf8("photo\u202egpj.exe"), QStringLiteral("photo[U+202E]gpj.exe")},
        {QString::fromUtf8("\u202a\u202b\u202c\u202d"), QStringLiteral("[U+202A][U+202B][U+202C][U+202D]")},
        {QString::fromUtf8("a\u2066b\u2067c\u2068d\u2069"),
         QStringLiteral("a[U+2066]b[U+2067]c[U+2068]d[U+2069]")},
        {QString::fromUtf8("\u200ename\u200f.jpg\u061c"), QStringLiteral("[U+200E]name[U+200F].jpg[U+061C]")},
        // Neighbours of the ranges are ordinary characters.
        {QString::fromUtf8("\u2029\u202f\u2065\u206a"), QString::fromUtf8("\u2029\u202f\u2065\u206a")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(DisplayedFileName::shown(c.name), c.shown);
        const QString shown = DisplayedFileName::shown(c.name);
        // The two functions must agree on what counts as a control: a character that isBidiControl
        // recognises and shown lets through fails here, without relying on the expected text of
        // the row.
        EXPECT_TRUE(std::none_of(shown.cbegin(), shown.cend(),
                                 [](QChar ch) { return DisplayedFileName::isBidiControl(ch.unicode()); }));
    }
}
