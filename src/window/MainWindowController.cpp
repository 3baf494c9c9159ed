/*
 * Assembles the window without widgets, passing the store, the window state and the sections on to
 * the parts that act on them.
 */
#include "window/MainWindowController.h"

// Members are built in declaration order, so m_services and m_view must stay declared before the
// parts that take them.
MainWindowController::MainWindowController(Store &store, SettingsSuite standardDefaults,
                                           SettingsSuite runDefaults, WindowServices services)
    : m_store(store), m_services(std::move(services)),
      m_view(store, std::move(standardDefaults), std::move(runDefaults)), m_photos(m_view, store),
      m_people(m_view, store, m_photos), m_personMenu(m_view, store, m_people),
      m_reactions(m_view, store, m_photos, m_people),
      m_dispatcher(m_view, store, m_photos, m_people, m_services),
      m_commands(m_view, store, m_photos, m_people, m_dispatcher, m_services), m_dialogs(m_view, store),
      m_catalogFailure(store)
{
}
