#pragma once

#include "model/Face.h"
#include "model/Person.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The merge sheet's choices without the sheet: the people offered, the marked groups, the search and
// the common name, what "Объединить" may send, and how the result is recognised.
//
// Only marked people still offered count: a group that left the list (merged or removed meanwhile)
// is dropped from the marks, so the count, the names and the command never carry it.
class MergePeopleModel
{
public:
    MergePeopleModel() = default;
    // Marks the initial person, with its name as the common name, when it is offered with a name.
    MergePeopleModel(const QList<Person> &people, const std::optional<QString> &initialPerson);

    // A new list of the people offered; marks of people no longer in it are dropped.
    void setPeople(const QList<Person> &people);
    const QList<Person> &people() const { return m_people; }

    const QSet<QString> &selected() const { return m_selected; }
    QList<Person> selectedPeople() const;
    // Distinct non-empty names of the marked people, in the order of names.
    QList<QString> selectedNames() const;
    // The named people holding the search text, in the order of names (equal names keep the list's).
    QList<Person> filtered() const;
    // "Выбрано групп: N" and the marked people's shown names joined by " + ".
    QString countText() const;
    QString namesText() const;

    const QString &search() const { return m_search; }
    void setSearch(const QString &search) { m_search = search; }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    // Marks or unmarks; an empty common name takes the first of the marked names.
    void toggle(const QString &personID);

    bool merging() const { return m_merging; }
    // "Объединить": the policy known, two marked people still offered, a common name that is not
    // blank, the store idle and no merge in flight.
    bool canMerge(bool busy, bool policyKnown) const;
    // The command for the marked people in the list's order and the name as typed, and the merge is
    // in flight; none when a merge may not be sent now.
    std::optional<QStringList> merge(bool busy);
    // While in flight: the one sent id left among the catalog's people, when exactly one is left.
    std::optional<QString> survivor(const QList<Person> &catalogPeople) const;
    // The store went idle or reported an error without the merge's result: the sheet is usable again.
    void mergeEnded() { m_merging = false; }

    // The faces that count for a person in a face list (not ignored), confirmed first.
    static QList<Face> groupFaces(const QString &personID, const QList<Face> &faces);
    static QString displayName(const Person &person);

private:
    QList<Person> m_people;
    QSet<QString> m_selected;
    QString m_search;
    QString m_name;
    bool m_merging = false;
    QStringList m_sent;
};
