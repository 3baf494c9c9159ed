#pragma once

#include "kit/KestrelaAppearance.h"

#include <QString>
#include <functional>
#include <optional>

class Store;
class SyncPreferences;

// What the settings window's controls do. Each choice is stored the moment the user makes it and
// nothing else is written: the appearance goes to "appearance.mode" of the run's suite and is put
// into effect at once; the synchronisation choices go through SyncPreferences, whose change
// callback sets the coordinator's timer again.
class SyncSettingsModel
{
public:
    using ApplyAppearance = std::function<void(KestrelaAppearance)>;

    SyncSettingsModel(Store &store, SyncPreferences &preferences, ApplyAppearance applyAppearance);

    Store &store() const { return m_store; }
    SyncPreferences &preferences() const { return m_preferences; }

    // The stored choice; missing or unknown reads as "system".
    KestrelaAppearance appearance() const;
    void chooseAppearance(KestrelaAppearance appearance);

    // Unticking switches the annotation files off at once. Ticking changes nothing yet: the answer
    // is true when the user must confirm first.
    bool setPortableAnnotations(bool on);
    // "Включить": on, and the waiting annotation writes are scheduled. No export is started.
    void confirmPortableAnnotations();

    // The annotation actions and "Проверить сейчас" wait while any command runs.
    bool actionsEnabled() const;
    // "Остановить" and the progress while a command runs.
    bool showsWork() const;
    // The store's status line, which the window may cover in the main window: while a command runs
    // and, once the window has sent one, from then on, so what it did is read here.
    bool showsStatus() const { return showsWork() || m_sentCommand; }
    std::optional<double> progress() const;

    void exportAnnotations();
    void restoreAnnotations(const QString &folder);
    // Asks for the folder to read annotation files from; a cancelled panel sends nothing.
    void chooseRestore();
    void syncNow();
    // Terminates the running backend process; nothing when none runs.
    void stop();

    static QString restorePanelMessage();
    static QString confirmationTitle();
    static QString confirmationMessage();

private:
    Store &m_store;
    SyncPreferences &m_preferences;
    ApplyAppearance m_applyAppearance;
    bool m_sentCommand = false;
};
