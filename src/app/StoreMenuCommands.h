#pragma once

#include "window/KestrelaMenuAction.h"

#include <QPointer>

class Store;

// The menu items whose work is the store's or the window's: undo, sync, add folders and backup go to
// the store the menu was configured with (none after the store is gone), a photo item is forwarded to
// the window as its menu action.
class StoreMenuCommands
{
public:
    // `store` is the delegate's weak reference, read on each command.
    explicit StoreMenuCommands(const QPointer<Store> &store) : m_store(store) {}

    void undoLast() const;
    void sync() const;
    void addFolders() const;
    void backup() const;
    static void performMenuAction(KestrelaMenuAction action);

private:
    const QPointer<Store> &m_store;
};
