#include "store/BackendLaunch.h"

#include "store/BackendProtocol.h"

#include <QDir>

BackendLaunch BackendLaunch::make(const BackendCommand &command, const Inputs &inputs)
{
    const QDir resources(inputs.resourcesFolder);
    BackendLaunch launch;
    launch.program = resources.absoluteFilePath(QStringLiteral("python/bin/python3"));
    launch.arguments = {QStringLiteral("-I"), QStringLiteral("-B"), QStringLiteral("-u"),
                        resources.absoluteFilePath(QStringLiteral("python_launcher.py"))};
    launch.arguments += command.arguments();
    const bool fileSync = command.raises(BackendCommand::Row::StoreFlag::fileSync);
    if (fileSync && inputs.recognizeNew)
        launch.arguments.append(Argument::recognizeNew);
    // A synchronisation that changes nothing then answers without sending that catalog again.
    if (fileSync && !inputs.catalogState.isEmpty())
        launch.arguments.append(QString(Argument::catalogState) + u'=' + inputs.catalogState);

    QProcessEnvironment environment;
    const QStringList names = inputs.environment.keys();
    for (const QString &name : names) {
        // The update channel's credentials are for the application alone; no backend command needs them.
        // The tests' hooks never reach a user's backend, whatever the shell that started the program holds.
        if (!name.startsWith(u"PYTHON") && !name.startsWith(u"KESTRELA_TEST_") &&
            name != u"KESTRELA_PREVIEW_HTTP_BASIC")
            environment.insert(name, inputs.environment.value(name));
    }
    if (inputs.configureCatalogue)
        inputs.configureCatalogue(environment);
    if (command.row().singleThreadedMath) {
        for (const char *name : {"OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "VECLIB_MAXIMUM_THREADS"})
            environment.insert(QString::fromLatin1(name), QStringLiteral("1"));
    }
    launch.environment = environment;
    launch.utilityPriority = command.runsAtUtilityPriority();
    return launch;
}
