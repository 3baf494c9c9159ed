#pragma once

#include "window/CatalogLoadFailure.h"
#include "window/ContentView.h"
#include "window/ContentViewReactions.h"
#include "window/MenuActionDispatcher.h"
#include "window/PeopleSection.h"
#include "window/PersonMenu.h"
#include "window/PhotosSection.h"
#include "window/WindowCommands.h"
#include "window/WindowDialogs.h"
#include "window/WindowServices.h"

class Store;

// The main window without its widgets: the one window state and everything that acts on it (the
// reactions, the menu dispatch, the commands of the fixed controls, the dialogs, the sections' shared
// members). Panes and widgets are given this object; tests drive it against a real store.
class MainWindowController
{
public:
    MainWindowController(Store &store, SettingsSuite standardDefaults, SettingsSuite runDefaults,
                         WindowServices services);

    ContentView &view() { return m_view; }
    Store &store() { return m_store; }
    PhotosSection &photos() { return m_photos; }
    PeopleSection &people() { return m_people; }
    // The context menu of a person, shared by the sidebar's person rows and the people list's cards.
    const PersonMenu &personMenu() const { return m_personMenu; }
    ContentViewReactions &reactions() { return m_reactions; }
    MenuActionDispatcher &dispatcher() { return m_dispatcher; }
    WindowCommands &commands() { return m_commands; }
    WindowDialogs &dialogs() { return m_dialogs; }
    const WindowServices &services() const { return m_services; }
    const CatalogLoadFailure &catalogFailure() const { return m_catalogFailure; }

private:
    Store &m_store;
    WindowServices m_services;
    ContentView m_view;
    PhotosSection m_photos;
    PeopleSection m_people;
    PersonMenu m_personMenu;
    ContentViewReactions m_reactions;
    MenuActionDispatcher m_dispatcher;
    WindowCommands m_commands;
    WindowDialogs m_dialogs;
    CatalogLoadFailure m_catalogFailure;
};
