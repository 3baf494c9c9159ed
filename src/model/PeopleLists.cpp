/*
 * Filters the people down to those owning faces, then derives the three lists from one set of
 * prepared keys. The keys, the name ranks and the filtered people share one index, so the sorts
 * move positions and each position reads all three. The order found for `active` also feeds the
 * name choices and settles ties among the named.
 */
#include "model/PeopleLists.h"

#include "model/CanonicalText.h"
#include "model/LocalizedCollator.h"
#include "model/NameMatching.h"
#include "model/PlainTextOrder.h"

#include <algorithm>
#include <numeric>
#include <vector>

PeopleLists PeopleLists::of(const QList<Person> &people, const FaceTables &faces)
{
    QList<Person> active;
    for (const Person &person : people) {
        if (faces.ownerFaces().contains(person.id))
            active.append(person);
    }
    QList<QString> names;
    names.reserve(active.size());
    for (const Person &person : active)
        names.append(person.name);
    // One collation pass gives every name an integer rank, so both sorts below compare numbers
    // instead of collating again.
    const QList<int> nameRanks = LocalizedCollator().ranks(names);

    struct Entry
    {
        bool pending;
        bool named;
        int nameRank;
        QString id; // composed
    };
    std::vector<Entry> entries;
    entries.reserve(active.size());
    for (qsizetype i = 0; i < active.size(); ++i) {
        // The id is brought to its composed form once here, not on each comparison.
        entries.push_back({faces.pending().value(active[i].id) > 0, !active[i].name.isEmpty(), nameRanks[i],
                           CanonicalText::key(active[i].id)});
    }
    std::vector<qsizetype> order(active.size());
    std::iota(order.begin(), order.end(), 0);
    // An unnamed group with pending suggestions comes before a named person without any. Unnamed
    // groups tie on their empty names, so their ids decide.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const Entry &x = entries[a];
        const Entry &y = entries[b];
        if (x.pending != y.pending)
            return x.pending;
        if (x.named != y.named)
            return x.named;
        if (x.nameRank != y.nameRank)
            return x.nameRank < y.nameRank;
        return PlainTextOrder::less(x.id, y.id);
    });
    PeopleLists lists;
    // Filled in the order of `active`, which the stable sort below relies on for equal names.
    std::vector<qsizetype> byName;
    lists.active.reserve(active.size());
    for (const qsizetype i : order) {
        lists.active.append(active[i]);
        if (entries[i].named)
            byName.push_back(i);
    }

    QList<QString> activeNames;
    activeNames.reserve(lists.active.size());
    for (const Person &person : lists.active)
        activeNames.append(person.name);
    lists.nameChoices = NameMatching::allNames(activeNames);

    // Stable, so names the collation finds the same keep their order in `active`.
    std::stable_sort(byName.begin(), byName.end(),
                     [&](qsizetype a, qsizetype b) { return entries[a].nameRank < entries[b].nameRank; });
    lists.named.reserve(qsizetype(byName.size()));
    for (const qsizetype i : byName)
        lists.named.append(active[i]);
    return lists;
}
