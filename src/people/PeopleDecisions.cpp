/*
 * Turns a card's action into a store command, a call to the People section or a change of the
 * window's view state. perform() is the common entry and picks the arguments each action needs,
 * while the public methods can also be called directly and so hold their own checks. Commands
 * other than assign() are dropped while the store is busy, and the name-taking ones also need a
 * name that is not blank. Opening a photo, a face or a person does not depend on the busy state.
 */
#include "people/PeopleDecisions.h"

#include "people/FaceCardRules.h"
#include "store/BackendProtocol.h"
#include "store/Store.h"
#include "window/MainWindowController.h"

PeopleDecisions::PeopleDecisions(MainWindowController &window) : m_window(window) {}

bool PeopleDecisions::busy() const
{
    return m_window.store().busy();
}

// Only the naming actions read the name, and several actions use just one of the two ids, so a
// caller may pass an empty Face where the action concerns the person alone.
void PeopleDecisions::perform(CardAction action, const Person &person, const Face &face, const QString &name)
{
    PeopleSection &people = m_window.people();
    switch (action) {
    case CardAction::none:
        return;
    case CardAction::openPhoto:
        people.openPersonPhoto(face);
        return;
    case CardAction::openFace:
        people.openFace(face);
        return;
    case CardAction::openPerson:
        openPerson(person);
        return;
    case CardAction::setPortrait:
        setPortrait(person, face);
        return;
    case CardAction::acceptSuggestion:
        acceptSuggestion(face);
        return;
    case CardAction::rejectSuggestion:
        rejectSuggestion(face);
        return;
    case CardAction::toggleTick:
        toggleTick(face.id);
        return;
    case CardAction::assignFace:
        assign(face.id, name);
        return;
    case CardAction::assignSingle:
        assignSingle(person.id, face.id, name);
        return;
    case CardAction::notPerson:
        notPerson(face.id);
        return;
    case CardAction::ignoreFace:
        ignoreFace(face.id);
        return;
    case CardAction::ignoreGroup:
        ignoreGroup(person.id);
        return;
    case CardAction::openAndCheck:
        // The busy check stands here because the section is called directly, with no method of
        // this class in between to make it.
        if (!busy())
            people.openUnnamedPerson(person.id);
        return;
    case CardAction::unignore:
        unignore(face.id);
        return;
    case CardAction::confirmGroup:
        people.confirmGroup(person.id);
        return;
    case CardAction::rejectPending:
        if (!busy())
            people.rejectPending(person.id);
        return;
    }
}

void PeopleDecisions::setPortrait(const Person &person, const Face &face)
{
    // A portrait needs a named person and a face whose confirmed value is exactly 1; other values
    // send nothing.
    if (busy() || person.name.isEmpty() || face.confirmed != 1)
        return;
    m_window.store().run({Command::setPortrait, person.id, face.id});
}

void PeopleDecisions::acceptSuggestion(const Face &face)
{
    answerSuggestion(Command::acceptSuggestion, face);
}

void PeopleDecisions::rejectSuggestion(const Face &face)
{
    answerSuggestion(Command::rejectSuggestion, face);
}

// Shared by accepting and rejecting, which differ just in the command. The caller's face supplies
// the id for the lookup; the person sent is read from the index.
void PeopleDecisions::answerSuggestion(const QString &command, const Face &face)
{
    // The answer is about the person the catalog proposes now, never about an old copy's proposal.
    Store &store = m_window.store();
    const Face *current = store.index().faceTables().faces().find(face.id);
    // Nothing is sent while a command runs, when the face is already among the pending decisions,
    // when it has left the index, or when it has no proposal. The null check has to come before
    // current is dereferenced below.
    if (busy() || store.pendingDecisionIDs().contains(face.id) || !current ||
        !FaceCardRules::proposal(face, store))
        return;
    store.run({command, current->id, *current->suggestedPerson});
}

void PeopleDecisions::notPerson(const QString &faceID)
{
    if (!busy())
        m_window.store().run({Command::notPerson, faceID});
}

void PeopleDecisions::ignoreFace(const QString &faceID)
{
    if (!busy())
        m_window.store().run({Command::ignore, faceID});
}

void PeopleDecisions::ignoreGroup(const QString &personID)
{
    if (!busy())
        m_window.store().run({Command::ignoreGroup, personID});
}

void PeopleDecisions::unignore(const QString &faceID)
{
    if (!busy())
        m_window.store().run({Command::unignore, faceID});
}

void PeopleDecisions::toggleTick(const QString &faceID)
{
    if (busy())
        return;
    ContentView &view = m_window.view();
    QSet<QString> excluded = view.excludedFaceIDs();
    // The set holds the unticked faces, so a tick is the absence of the id. remove() returns false
    // for an absent id: the first toggle inserts it and unticks the face, the second removes it
    // and ticks the face again.
    if (!excluded.remove(faceID))
        excluded.insert(faceID);
    view.setExcludedFaceIDs(excluded);
}

void PeopleDecisions::assign(const QString &faceID, const QString &name)
{
    const QString trimmed = name.trimmed();
    // A name of spaces alone sends nothing, and " Анна " is sent as "Анна".
    if (!trimmed.isEmpty())
        m_window.store().run({Command::assign, faceID, trimmed});
}

void PeopleDecisions::assignSingle(const QString &personID, const QString &faceID, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (!busy() && !trimmed.isEmpty())
        m_window.store().run({Command::assignSingle, personID, faceID, trimmed});
}

void PeopleDecisions::openPerson(const Person &person)
{
    // A group without a name opens through the unnamed list's own route, a named person through
    // goToPerson().
    if (person.name.isEmpty())
        m_window.people().openUnnamedPerson(person.id);
    else
        m_window.people().goToPerson(person.id, false);
}
