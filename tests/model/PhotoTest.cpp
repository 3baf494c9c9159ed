/*
 * Checks what makes two photos equal: every changed field tried here tells them apart, an absent
 * optional differs from an empty or false one, and texts count as equal when they are two
 * spellings of the same characters. File names can arrive composed or decomposed, so a comparison
 * by code units would report a change where there is none.
 */
#include "model/Photo.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Leaves needsReview, reason and searchText absent, so a row can set them to false or to an empty
// text and test that step alone. The name in rel is in composed form, the counterpart of the
// decomposed row.
Photo samplePhoto()
{
    return Photo{
        .id = QStringLiteral("p1"),
        .root = QStringLiteral("r1"),
        .rel = QString::fromUtf8("2020/caf\u00e9.jpg"),
        .stamp = QStringLiteral("s1"),
        .thumb = QStringLiteral("/t/p1.jpg"),
        .date = QStringLiteral("2020-05-01"),
        .path = QStringLiteral("/photos/2020/img1.jpg"),
        .width = 4000,
        .height = 3000,
        .shotDate = QStringLiteral("2020-05-01"),
    };
}

} // namespace

TEST(Photo, EqualityComparesEveryFieldWithOptionalsAsStates)
{
    const struct
    {
        const char *what;
        std::function<void(Photo &)> change;
        bool equal;
    } cases[] = {
        {"unchanged", [](Photo &) {}, true},
        {"decomposed spelling of the same file name",
         [](Photo &p) { p.rel = QString::fromUtf8("2020/cafe\u0301.jpg"); }, true},
        {"searchText only", [](Photo &p) { p.searchText = QStringLiteral("море"); }, false},
        {"needsReview false against absent", [](Photo &p) { p.needsReview = false; }, false},
        {"shotDate absent against present", [](Photo &p) { p.shotDate.reset(); }, false},
        {"empty reason against absent", [](Photo &p) { p.reason = QString(); }, false},
        {"width", [](Photo &p) { p.width = 4001; }, false},
        {"stamp", [](Photo &p) { p.stamp = QStringLiteral("s2"); }, false},
    };
    for (const auto &c : cases) {
        // Each row starts from a fresh sample, and both operand orders are compared, because
        // equality has to be symmetric.
        Photo changed = samplePhoto();
        c.change(changed);
        EXPECT_EQ(samplePhoto() == changed, c.equal) << c.what;
        EXPECT_EQ(changed == samplePhoto(), c.equal) << c.what;
    }
}

TEST(Photo, TextsCompareByCanonicalEquivalence)
{
    Photo a = samplePhoto();
    Photo b = samplePhoto();
    // One letter as a single code point and as a base letter with a combining breve: different
    // lengths, equal text.
    a.rel = QString::fromUtf8("\u0439.jpg");
    b.rel = QString::fromUtf8("\u0438\u0306.jpg");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
}
