/*
 * Compares photos so that a text stored composed on one side and decomposed on the other still
 * counts as equal.
 */
#include "model/Photo.h"

#include "model/CanonicalText.h"

namespace {

// Absent and empty differ. Past the first check both sides are present or both absent, so testing
// `a` alone is enough before reading both.
bool sameText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || CanonicalText::equal(*a, *b);
}

} // namespace

bool operator==(const Photo &a, const Photo &b)
{
    return CanonicalText::equal(a.id, b.id) && CanonicalText::equal(a.root, b.root) &&
           CanonicalText::equal(a.rel, b.rel) && CanonicalText::equal(a.stamp, b.stamp) &&
           CanonicalText::equal(a.thumb, b.thumb) && CanonicalText::equal(a.date, b.date) &&
           CanonicalText::equal(a.path, b.path) && a.width == b.width && a.height == b.height &&
           a.needsReview == b.needsReview && sameText(a.reason, b.reason) &&
           sameText(a.shotDate, b.shotDate) && sameText(a.searchText, b.searchText);
}
