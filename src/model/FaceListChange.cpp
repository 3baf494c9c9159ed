#include "model/FaceListChange.h"

#include "model/ChangedInPlace.h"

namespace {

// Texts of a face that was merged into a copy of the catalog share their data with the original.
bool sameText(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

bool sameFace(const Face &a, const Face &b)
{
    const auto sameOptional = [](const std::optional<QString> &x, const std::optional<QString> &y) {
        return x.has_value() == y.has_value() && (!x || sameText(*x, *y));
    };
    return sameText(a.id, b.id) && sameText(a.photo, b.photo) && sameText(a.person, b.person) &&
           sameText(a.thumb, b.thumb) && a.confirmed == b.confirmed && a.box == b.box &&
           a.ignored == b.ignored && sameOptional(a.suggestedPerson, b.suggestedPerson) &&
           a.isNotPerson == b.isNotPerson;
}

// Faces changed where they stand, and faces taken off the end or added to it.
std::optional<FaceListChange> changedInPlace(const QList<Face> &before, const QList<Face> &after,
                                             qsizetype limit)
{
    const qsizetype common = std::min(before.size(), after.size());
    if (before.size() - common > limit || after.size() - common > limit)
        return std::nullopt;
    const std::optional<std::vector<qsizetype>> changed =
        ChangedInPlace::places(before, after, limit, sameFace);
    if (!changed)
        return std::nullopt;
    FaceListChange change;
    for (const qsizetype i : *changed)
        change.replaced.push_back({i, i});
    for (qsizetype i = common; i < before.size(); ++i)
        change.removed.push_back(i);
    change.appendedFrom = common;
    if (qsizetype(change.replaced.size() + change.removed.size()) > limit)
        return std::nullopt;
    return change;
}

// The old list walked in order against the start of the new one: what matches was kept, a face with
// the same id where the old one stood was changed in place, the rest of the old list was taken out,
// the rest of the new list was added.
std::optional<FaceListChange> merged(const QList<Face> &before, const QList<Face> &after, qsizetype limit)
{
    FaceListChange change;
    qsizetype kept = 0;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (kept < after.size() && sameFace(before[i], after[kept])) {
            ++kept;
            continue;
        }
        if (kept < after.size() && sameText(before[i].id, after[kept].id))
            change.replaced.push_back({i, kept++});
        else
            change.removed.push_back(i);
        if (qsizetype(change.removed.size() + change.replaced.size()) > limit)
            return std::nullopt;
    }
    if (after.size() - kept > limit)
        return std::nullopt;
    change.appendedFrom = kept;
    return change;
}

} // namespace

std::optional<FaceListChange> FaceListChange::between(const QList<Face> &before, const QList<Face> &after)
{
    const qsizetype limit = ChangedInPlace::limitFor(after.size());
    if (std::optional<FaceListChange> inPlace = changedInPlace(before, after, limit))
        return inPlace;
    return merged(before, after, limit);
}
