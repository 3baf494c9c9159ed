#pragma once

#include "store/BackendCommand.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

// How one backend process is started: the interpreter in the resources folder, its options, the
// launcher script and the command, with the application's environment minus the interpreter's own
// variables and the tests' hooks. Built on the main thread, used by the reader's thread.
struct BackendLaunch
{
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
    // Run the child at a lower CPU priority (nice 10).
    bool utilityPriority = false;

    struct Inputs
    {
        QString resourcesFolder;
        bool recognizeNew = false;
        QProcessEnvironment environment;
        // Sets the catalog variables of the runtime profile; may be empty.
        std::function<void(QProcessEnvironment &)> configureCatalogue;
        // The backend's name for the catalog on show (StoreState::catalogState); may be empty.
        QString catalogState = {};
    };

    static BackendLaunch make(const BackendCommand &command, const Inputs &inputs);
};
