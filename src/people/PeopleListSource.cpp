/*
 * Feeds the people grid from a snapshot of the shown people taken by reload(). Indexes refer to
 * that snapshot, while faces, pending counts, mode and the busy flag are read from the window at
 * each call. Clicks go on to the shared PeopleDecisions.
 */
#include "people/PeopleListSource.h"

#include "model/CanonicalText.h"
#include "people/PersonCardRules.h"
#include "store/Store.h"
#include "window/MainWindowController.h"

PeopleListSource::PeopleListSource(MainWindowController &window, PeopleDecisions &decisions)
    : m_window(window), m_decisions(decisions)
{
}

void PeopleListSource::reload()
{
    m_people = m_window.people().shownPeople();
}

std::optional<qsizetype> PeopleListSource::indexOf(const QString &personID) const
{
    // A linear search; a person who is not in the snapshot gives nullopt, and callers then skip
    // their scroll.
    for (qsizetype i = 0; i < m_people.size(); ++i)
        if (CanonicalText::equal(m_people[i].id, personID))
            return i;
    return std::nullopt;
}

CardContent PeopleListSource::content(qsizetype index, double width) const
{
    // The index is not checked here or in key(): it must be below count().
    const Person &person = m_people[index];
    const PeopleSection &section = m_window.people();
    return PersonCardRules::content({.person = person,
                                     .faces = section.faces(person.id),
                                     .pending = section.pending(person.id),
                                     .unnamedList = m_window.view().peopleMode() == ContentView::unnamedMode,
                                     .busy = m_window.store().busy()},
                                    width, m_window.view().size());
}

QString PeopleListSource::key(qsizetype index) const
{
    // The one face of a group is part of the key, so the name field empties when the card stands for
    // another face.
    const QList<Face> faces = m_window.people().faces(m_people[index].id);
    // Person p1 with the single face f7 gives "p1/f7"; with no face or several it gives "p1/".
    return m_people[index].id + QLatin1Char('/') + (faces.size() == 1 ? faces.first().id : QString());
}

void PeopleListSource::activate(qsizetype index, CardAction action, const QString &fieldText)
{
    if (index < 0 || index >= m_people.size())
        return;
    // A copy, so the person stays valid even if the action leads to a reload() that replaces the
    // snapshot.
    const Person person = m_people[index];
    const QList<Face> faces = m_window.people().faces(person.id);
    // Face actions get the first face of the list; a person without faces passes a default Face.
    m_decisions.perform(action, person, faces.isEmpty() ? Face{} : faces.first(), fieldText);
}

QList<ContextMenuEntry> PeopleListSource::menu(qsizetype index) const
{
    if (index < 0 || index >= m_people.size())
        return {};
    return m_window.personMenu().entries(m_people[index]);
}
