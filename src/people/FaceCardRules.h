#pragma once

#include "model/Face.h"
#include "model/Person.h"
#include "people/CardPart.h"

#include <QList>
#include <QString>
#include <optional>

class Store;

// What one face card of an open person shows and offers, by the face's state: the thumbnail that
// opens its photo, the portrait button, the proposed name with "Да" and "Нет", the tick, the field
// that gives an unticked face another name, the file name and date, and "Это не человек" and
// "Не распознавать".
class FaceCardRules
{
public:
    struct State
    {
        Face face = {};
        Person person = {};
        bool unticked = false;
        bool busy = false;
        // A decision about this face waits in the store.
        bool decisionPending = false;
        // The proposed person's name when the proposal is shown.
        std::optional<QString> proposedName = {};
        std::optional<QString> fileName = {};
        QString dateLabel = {};
    };

    // The card's state from the store's present catalog.
    static State state(const Face &face, const Person &person, const Store &store, bool unticked);
    // The person proposed for the face as the catalog has it now, when the face still waits for an
    // answer about that person: its name.
    static std::optional<QString> proposal(const Face &face, const Store &store);

    static CardContent content(const State &state, double width, double size);
    static QList<CardMenuEntry> menu(const Face &face, const Person &person, bool busy);
    // Makes a card new whenever the face changes owner, state, proposal or ignored state.
    static QString identity(const Face &face);
};
