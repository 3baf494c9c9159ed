/*
 * Lays out a temporary resources folder with the fake script in the launcher's place and exchanges
 * files with the processes started from it. Scripted runs go into a scenario file, and each
 * process is read back from a log file of its own. Both paths reach a process through
 * environment(), so one started without it has no link to this object.
 */
#include "support/FakeBackend.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#ifndef KESTRELA_FAKE_BACKEND_SCRIPT
#error "KESTRELA_FAKE_BACKEND_SCRIPT must name tests/support/fake_backend.py"
#endif

FakeBackend::FakeBackend()
{
    const QDir root(m_root.path());
    root.mkpath(QStringLiteral("resources/python/bin"));
    root.mkpath(QStringLiteral("catalog"));
    QFile::link(QStringLiteral("/usr/bin/python3"),
                root.filePath(QStringLiteral("resources/python/bin/python3")));
    QFile::copy(QStringLiteral(KESTRELA_FAKE_BACKEND_SCRIPT),
                root.filePath(QStringLiteral("resources/python_launcher.py")));
    // Makes the scenario file exist, still empty, before a test has scripted anything.
    writeScenario();
}

FakeBackend &FakeBackend::script(const QString &command, const QStringList &directives)
{
    // Sections add up in call order; scripting the same command twice describes two runs of it.
    m_sections.append({command, directives});
    writeScenario();
    return *this;
}

void FakeBackend::writeScenario() const
{
    QFile file(m_root.filePath(QStringLiteral("scenario.txt")));
    // Truncates because the whole list is written each time. No test could go on without its
    // scenario, so a failure ends the program.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the fake backend's scenario");
    for (const auto &[command, directives] : m_sections) {
        // Scripting "scan" with the directive "print x" gives the lines "== scan" and "print x".
        file.write("== " + command.toUtf8() + '\n');
        for (const QString &directive : directives)
            file.write(directive.toUtf8() + '\n');
    }
}

QProcessEnvironment FakeBackend::environment() const
{
    // Starts from the test's own environment; the inserts replace variables of the same name.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KESTRELA_FAKE_SCENARIO"),
                       m_root.filePath(QStringLiteral("scenario.txt")));
    environment.insert(QStringLiteral("KESTRELA_FAKE_LOG"), m_root.filePath(QStringLiteral("runs")));
    environment.insert(QStringLiteral("KESTRELA_CATALOG"), catalogFolder());
    return environment;
}

QList<FakeBackend::Run> FakeBackend::runs() const
{
    QList<Run> result;
    const QDir log(m_root.filePath(QStringLiteral("runs")));
    // The order of the runs comes from the file names, sorted as text. While the folder does not
    // exist the list is empty, and so is the result.
    for (const QString &name : log.entryList({QStringLiteral("run-*")}, QDir::Files, QDir::Name)) {
        QFile file(log.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        Run run;
        QJsonArray exact;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            // Takes everything after the first space, so values may contain spaces. For "env A=b=c
            // d" this is "A=b=c d", which is then split at the first equals sign into "A" and "b=c
            // d".
            const QString value = line.section(QLatin1Char(' '), 1);
            if (line.startsWith(u"command "))
                run.command = value;
            else if (line.startsWith(u"pid "))
                run.pid = value.toLongLong();
            else if (line.startsWith(u"nice "))
                run.nice = value.toInt();
            else if (line.startsWith(u"argv "))
                exact = QJsonDocument::fromJson(value.toUtf8()).array();
            else if (line.startsWith(u"env "))
                run.environment.insert(value.section(QLatin1Char('='), 0, 0),
                                       value.section(QLatin1Char('='), 1));
        }
        // The arguments are logged as one JSON array, which keeps spaces and line breaks inside an
        // argument intact.
        for (const QJsonValue &argument : std::as_const(exact))
            run.arguments.append(argument.toString());
        result.append(run);
    }
    return result;
}

QStringList FakeBackend::commandNames() const
{
    // Reads the log files again at each call, so the names include processes started since the
    // last one.
    QStringList names;
    for (const Run &run : runs())
        names.append(run.command);
    return names;
}
