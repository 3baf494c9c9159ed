/*
 * Works out what the joint-people picker lists and writes, from the catalog index and a set of
 * chosen ids. The functions are static and keep no state; ticked hands back a changed copy for the
 * caller to store.
 */
#include "sidebar/JointPeopleRules.h"

#include "model/CatalogIndex.h"

QList<JointPeopleRules::PersonEntry>
JointPeopleRules::people(const CatalogIndex &index, const QString &search, const QSet<QString> &selection)
{
    const auto &owners = index.faceTables().ownerFaces();
    const auto &confirmed = index.faceTables().confirmedPhotos();
    QList<PersonEntry> entries;
    for (const Person &person : index.namedPeople) {
        if (!search.isEmpty() && !person.name.contains(search, Qt::CaseInsensitive))
            continue;
        // People without an owned face or confirmed photos are still listed, with no thumbnail and
        // a count of 0.
        PersonEntry entry{person, std::nullopt, 0, selection.contains(person.id)};
        if (const Face *first = owners.first(person.id); first && !first->thumb.isEmpty())
            entry.thumb = first->thumb;
        if (const IdSet *photos = confirmed.find(person.id))
            entry.photoCount = photos->size();
        entries.append(entry);
    }
    return entries;
}

QList<Person> JointPeopleRules::chips(const CatalogIndex &index, const QSet<QString> &selection)
{
    QList<Person> chosen;
    // Walks the named people, not the selection, because a QSet has no stable order.
    for (const Person &person : index.namedPeople)
        if (selection.contains(person.id))
            chosen.append(person);
    return chosen;
}

// Counts all chosen ids, so the number can exceed that of the chips when an id has no named
// person.
QString JointPeopleRules::chosenTitle(const QSet<QString> &selection)
{
    return QStringLiteral("Выбранные люди · ") + QString::number(selection.size());
}

QString JointPeopleRules::countText(const QSet<QString> &selection)
{
    return QStringLiteral("Выбрано: ") + QString::number(selection.size());
}

QSet<QString> JointPeopleRules::ticked(QSet<QString> selection, const QString &personID, bool ticked)
{
    if (ticked)
        selection.insert(personID);
    else
        selection.remove(personID);
    return selection;
}
