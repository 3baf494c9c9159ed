#pragma once

#include "store/TimerSource.h"
#include "updates/UpdateInstallation.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>

// The application's side of handing an update over to the install helper: starts the helper from the
// program's own executable, waits (a bounded number of checks) until the helper is ready, asks once
// more whether the application may restart, tells the helper to go ahead and asks the application to quit.
class UpdateHandOver : public QObject
{
    Q_OBJECT
public:
    struct Setup
    {
        QString executable;
        std::function<bool()> canRestart;
        // Called right before the quit is asked for (the installation window closes itself there).
        std::function<void()> beforeQuit;
        std::function<void()> quit;
        TimerSource *timers = nullptr;
        int checks = 50;
        std::chrono::milliseconds step = std::chrono::milliseconds(100);
    };

    explicit UpdateHandOver(Setup setup, QObject *parent = nullptr);
    // The installation's hand-over step: each call starts one hand-over owned by `owner`, with the
    // setup's executable, timers and quit, and the step's own `canRestart` and `beforeQuit`.
    static UpdateInstallation::Steps::HandOver installationStep(Setup setup, QObject *owner);
    // The installation's removal of a staging folder whose hand-over failed.
    static void removeStaging(const QString &staging);
    ~UpdateHandOver() override;

    // `staged`: the prepared application folder inside its staging folder. Ends with `finished`: no
    // text once the quit was asked for, else the description of what failed.
    void start(const QString &staged);

Q_SIGNALS:
    void finished(std::optional<QString> failure);

private:
    void check();
    void fail(const QString &description);

    Setup m_setup;
    QString m_staging;
    std::optional<pid_t> m_helper;
    int m_checksLeft = 0;
    std::unique_ptr<PendingTimer> m_timer;
};
