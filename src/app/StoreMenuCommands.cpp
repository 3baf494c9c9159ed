/*
 * Each store command tests the weak reference first, so choosing one after the store is gone does
 * nothing; a photo item needs no store and is posted through the shared notifications object.
 */
#include "app/StoreMenuCommands.h"

#include "store/BackendProtocol.h"
#include "store/Store.h"
#include "window/KestrelaNotifications.h"

void StoreMenuCommands::undoLast() const
{
    if (m_store)
        m_store->run({Command::undo}, false);
}

void StoreMenuCommands::sync() const
{
    if (m_store)
        m_store->run({Command::syncFiles}, false);
}

void StoreMenuCommands::addFolders() const
{
    if (m_store)
        m_store->add();
}

void StoreMenuCommands::backup() const
{
    if (m_store)
        m_store->backup();
}

void StoreMenuCommands::performMenuAction(KestrelaMenuAction action)
{
    KestrelaNotifications::instance().postMenuAction(action);
}
