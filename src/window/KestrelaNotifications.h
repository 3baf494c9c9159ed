#pragma once

#include "window/KestrelaMenuAction.h"

#include <QObject>

// The application's notification centre for the two notices between the menu bar and the main
// window: "Kestrela.MenuAction" (a menu command for the main window) and "Kestrela.OpenSettings"
// (the main window asks for the settings window). Delivered synchronously on the main thread.
class KestrelaNotifications : public QObject
{
    Q_OBJECT
public:
    static inline const QString menuActionName = QStringLiteral("Kestrela.MenuAction");
    static inline const QString openSettingsName = QStringLiteral("Kestrela.OpenSettings");

    static KestrelaNotifications &instance();

    void postMenuAction(KestrelaMenuAction action) { Q_EMIT menuAction(action); }
    void postOpenSettings() { Q_EMIT openSettings(); }

Q_SIGNALS:
    void menuAction(KestrelaMenuAction action);
    void openSettings();
};
