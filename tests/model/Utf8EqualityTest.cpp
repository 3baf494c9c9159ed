#include "model/Utf8Equality.h"

#include <QString>
#include <gtest/gtest.h>

// A text is equal to a decoded one only when fromUtf8 would give the very same code units: ASCII
// texts take a comparison of their own, so a letter outside ASCII on either side must still tell
// them apart.
TEST(Utf8Equality, EqualOnlyWhereFromUtf8GivesTheSameCodeUnits)
{
    struct Case
    {
        const char *name;
        QString string;
        const char *utf8;
        bool equal;
    };
    const Case cases[] = {
        {"both empty", QString(), "", true},
        {"ASCII, the same", QStringLiteral("ph-12345"), "ph-12345", true},
        {"ASCII, last letter differs", QStringLiteral("ph-12345"), "ph-12346", false},
        {"ASCII, one a prefix of the other", QStringLiteral("ph-1234"), "ph-12345", false},
        {"ASCII text, decoded one longer", QStringLiteral("ph-123456"), "ph-12345", false},
        {"ASCII text, decoded one of its length with a Latin-1 letter", QStringLiteral("caf\u00e9"), "cafe",
         false},
        {"ASCII text, decoded one of its length with a letter above Latin-1", QStringLiteral("a\u0161c"),
         "abc", false},
        {"Cyrillic, the same", QStringLiteral("Фото"), "Фото", true},
        {"Cyrillic, one letter differs", QStringLiteral("Фото"), "Фата", false},
        {"Latin-1 letter in two UTF-8 bytes", QStringLiteral("caf\u00e9"), "caf\xc3\xa9", true},
        {"precomposed against combining", QStringLiteral("cafe\u0301"), "caf\xc3\xa9", false},
        {"outside the basic plane", QStringLiteral("горы \U0001F304"), "горы \xf0\x9f\x8c\x84", true},
        {"outside the basic plane, another picture", QStringLiteral("горы \U0001F305"),
         "горы \xf0\x9f\x8c\x84", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(equalsUtf8(c.string, c.utf8), c.equal) << c.name;
}
