#pragma once

#include "model/Face.h"
#include "model/Person.h"
#include "people/CardPart.h"

#include <QString>

class MainWindowController;

// Carries out what the people and face cards ask for: each answer is one backend command through the
// store (never from the queue) or a change of the window's state. Each keeps the rule of its button,
// so a key press or a late click on a control that should be disabled sends nothing.
class PeopleDecisions
{
public:
    explicit PeopleDecisions(MainWindowController &window);

    // `name`: the text of the card's field, for the naming actions.
    void perform(CardAction action, const Person &person, const Face &face, const QString &name = {});

    void setPortrait(const Person &person, const Face &face);
    void acceptSuggestion(const Face &face);
    void rejectSuggestion(const Face &face);
    void notPerson(const QString &faceID);
    void ignoreFace(const QString &faceID);
    void ignoreGroup(const QString &personID);
    void unignore(const QString &faceID);
    void toggleTick(const QString &faceID);
    // Moves one face to the person of the trimmed name; sent also while a command runs (it waits).
    void assign(const QString &faceID, const QString &name);
    // Names the one face of an unnamed group; nothing while a command runs.
    void assignSingle(const QString &personID, const QString &faceID, const QString &name);
    void openPerson(const Person &person);

private:
    bool busy() const;
    void answerSuggestion(const QString &command, const Face &face);

    MainWindowController &m_window;
};
