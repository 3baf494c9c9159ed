#pragma once

#include "model/Photo.h"

#include <QDateTime>
#include <QString>
#include <functional>

class Store;
struct StoreSetup;

// The commands that first ask the user through an open panel (`StorePanels`): adding folders, a
// manual catalog backup, locating a photo's original file, and the folder a pane asks for. Nothing
// runs when the user cancels.
class PanelCommands
{
public:
    PanelCommands(Store &store, const StoreSetup &setup);

    void add();
    void backup();
    void locate(const Photo &photo);
    void folder(const QString &title, const QString &prompt, const QString &message,
                const std::function<void(const QString &folder)> &action);
    // The name of a manual catalog backup made at `time`.
    static QString backupName(const QDateTime &time);

private:
    Store &m_store;
    const StoreSetup &m_setup;
};
