/*
 * Checks that texts compare by canonical equivalence, and that comparison, key and shortcut agree
 * with one another and with Qt's own NFC composition.
 */
#include "model/CanonicalText.h"

#include <gtest/gtest.h>

TEST(CanonicalText, EqualityFollowsCanonicalEquivalence)
{
    const struct
    {
        QString a;
        QString b;
        bool equal;
    } cases[] = {
        {QStringLiteral("photo-1"), QStringLiteral("photo-1"), true},
        {QStringLiteral("photo-1"), QStringLiteral("photo-2"), false},
        // é precomposed and as e + combining acute
        {QString::fromUtf8("caf\u00e9"), QString::fromUtf8("cafe\u0301"), true},
        // й precomposed and as и + combining breve
        {QString::fromUtf8("\u0439"), QString::fromUtf8("\u0438\u0306"), true},
        {QString::fromUtf8("\u0439"), QString::fromUtf8("\u0438"), false},
        {QString(), QStringLiteral(""), true},
        // Case is not folded.
        {QStringLiteral("A"), QStringLiteral("a"), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CanonicalText::equal(c.a, c.b), c.equal) << c.a.toStdString() << " / " << c.b.toStdString();
        // Both argument orders must agree, and keys must match exactly when the texts are equal,
        // or a lookup by key would differ from a comparison.
        EXPECT_EQ(CanonicalText::equal(c.b, c.a), c.equal);
        EXPECT_EQ(CanonicalText::key(c.a) == CanonicalText::key(c.b), c.equal);
    }
}

// The shortcut must agree with full composition for every character it lets through.
TEST(CanonicalText, ShortcutAgreesWithCompositionBelowCombiningMarks)
{
    // U+0300 is the first combining mark, so every character below it must pass the shortcut. Each
    // one stands before and after a letter, to be tried in both positions.
    for (char16_t c = 0; c < 0x300; ++c) {
        const QString text = QString(QChar(c)) + QChar(u'a') + QChar(c);
        ASSERT_TRUE(CanonicalText::isComposedTrivially(text));
        EXPECT_EQ(text.normalized(QString::NormalizationForm_C), text) << int(c);
    }
    EXPECT_FALSE(CanonicalText::isComposedTrivially(QString::fromUtf8("e\u0301")));
}

TEST(CanonicalText, KeyOfDecomposedTextIsComposed)
{
    // Е with U+0308 becomes the single Ё, and the ж after it is untouched.
    EXPECT_EQ(CanonicalText::key(QString::fromUtf8("\u0415\u0308\u0436")), QString::fromUtf8("\u0401\u0436"));
}
