#pragma once

#include "kit/ContextMenuEntry.h"
#include "model/Person.h"

#include <QList>

class ContentView;
class PeopleSection;
class Store;

// The context menu of a person, the same on the sidebar's person rows and the people pane's cards.
// The entries capture the person and the people album selected when the menu is built.
class PersonMenu
{
public:
    PersonMenu(ContentView &view, Store &store, const PeopleSection &people);

    QList<ContextMenuEntry> entries(const Person &person) const;

private:
    ContentView &m_view;
    Store &m_store;
    const PeopleSection &m_people;
};
