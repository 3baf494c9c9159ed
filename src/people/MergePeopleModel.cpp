/*
 * Keeps the state of a merge apart from its widgets. Marks are ids, and selectedPeople() turns
 * them back into people in the order of m_people; the count, the names and the command are built
 * from that list. merge() records the sent ids and sets the merge in flight, survivor() then looks
 * for those ids in a newer catalog, and mergeEnded() allows another try.
 */
#include "people/MergePeopleModel.h"

#include "model/JsonWriter.h"
#include "model/LocalizedCollator.h"
#include "model/PeopleGrouping.h"
#include "model/PhotoTextSearch.h"
#include "store/BackendProtocol.h"

#include <functional>

namespace {

// Stable order by the localized order of names.
template <typename T>
QList<T> sortedByName(const QList<T> &items, const std::function<QString(const T &)> &name)
{
    QList<QString> names;
    names.reserve(items.size());
    for (const T &item : items)
        names.append(name(item));
    QList<T> sorted;
    sorted.reserve(items.size());
    // The collator returns positions, not names, so items that share a name stay separate and keep
    // their order.
    for (const qsizetype i : LocalizedCollator().stableOrder(names))
        sorted.append(items[i]);
    return sorted;
}

} // namespace

MergePeopleModel::MergePeopleModel(const QList<Person> &people, const std::optional<QString> &initialPerson)
    : m_people(people)
{
    if (!initialPerson)
        return;
    for (const Person &person : people) {
        if (person.id != *initialPerson)
            continue;
        // A person with a blank name is not marked, since filtered() gives the list no row on
        // which to unmark it.
        if (!person.name.trimmed().isEmpty()) {
            m_selected = {person.id};
            m_name = person.name;
        }
        return;
    }
}

void MergePeopleModel::setPeople(const QList<Person> &people)
{
    m_people = people;
    QSet<QString> offered;
    for (const Person &person : people)
        offered.insert(person.id);
    // The search and the common name stay as they are; only marks can be lost here.
    m_selected.intersect(offered);
}

QList<Person> MergePeopleModel::selectedPeople() const
{
    QList<Person> result;
    for (const Person &person : m_people)
        if (m_selected.contains(person.id))
            result.append(person);
    return result;
}

QList<QString> MergePeopleModel::selectedNames() const
{
    QList<QString> names;
    for (const Person &person : selectedPeople())
        if (!person.name.isEmpty() && !names.contains(person.name))
            names.append(person.name);
    return sortedByName<QString>(names, [](const QString &name) { return name; });
}

QList<Person> MergePeopleModel::filtered() const
{
    const QString needle = PhotoTextSearch::normalized(m_search);
    QList<Person> shown;
    for (const Person &person : m_people) {
        if (person.name.trimmed().isEmpty())
            continue;
        if (!m_search.isEmpty() && !PhotoTextSearch::normalized(person.name).contains(needle))
            continue;
        shown.append(person);
    }
    return sortedByName<Person>(shown, [](const Person &person) { return person.name; });
}

QString MergePeopleModel::displayName(const Person &person)
{
    return person.name.isEmpty() ? QStringLiteral("Без имени") : person.name;
}

QString MergePeopleModel::countText() const
{
    return QStringLiteral("Выбрано групп: ") + QString::number(selectedPeople().size());
}

QString MergePeopleModel::namesText() const
{
    QStringList names;
    for (const Person &person : selectedPeople())
        names.append(displayName(person));
    return names.join(QStringLiteral(" + "));
}

void MergePeopleModel::toggle(const QString &personID)
{
    // remove() tells whether the id was marked, so one call either unmarks it or falls through to
    // marking it.
    if (!m_selected.remove(personID))
        m_selected.insert(personID);
    // A name already there is never replaced. Marking "Б" and then "А" from an empty name leaves
    // "Б", and unmarking "Б" does not clear it.
    if (!m_name.isEmpty())
        return;
    const QList<QString> names = selectedNames();
    m_name = names.isEmpty() ? QString() : names.first();
}

bool MergePeopleModel::canMerge(bool busy, bool policyKnown) const
{
    return policyKnown && !busy && !m_merging && selectedPeople().size() >= 2 && !m_name.trimmed().isEmpty();
}

std::optional<QStringList> MergePeopleModel::merge(bool busy)
{
    const QList<Person> chosen = selectedPeople();
    // The common name and the backup policy are not checked here; canMerge() covers them and has
    // to be asked first.
    if (busy || m_merging || chosen.size() < 2)
        return std::nullopt;
    m_sent.clear();
    for (const Person &person : chosen)
        m_sent.append(person.id);
    m_merging = true;
    return QStringList{Command::mergePeople, jsonTextOfStrings(m_sent), m_name};
}

std::optional<QString> MergePeopleModel::survivor(const QList<Person> &catalogPeople) const
{
    if (!m_merging)
        return std::nullopt;
    // With a, b and c sent, a catalog holding only b gives b; one holding a and b, or none of
    // them, gives nothing.
    std::optional<QString> left;
    for (const Person &person : catalogPeople) {
        if (!m_sent.contains(person.id))
            continue;
        if (left && *left != person.id)
            return std::nullopt;
        left = person.id;
    }
    return left;
}

QList<Face> MergePeopleModel::groupFaces(const QString &personID, const QList<Face> &faces)
{
    QList<Face> confirmed;
    QList<Face> others;
    for (const Face &face : faces) {
        // The owner comes from the confirmed flag and the suggested person too, so faces merely
        // proposed for the person count as well.
        if (face.ignored != 0 ||
            PeopleGrouping::owner(face.person, face.confirmed, face.suggestedPerson) != personID)
            continue;
        (face.confirmed != 0 ? confirmed : others).append(face);
    }
    return confirmed + others;
}
