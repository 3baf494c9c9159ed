#pragma once

#include "support/EventLoopWait.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

// A resources folder whose "python/bin/python3" is the system's interpreter and whose
// "python_launcher.py" is the scripted fake backend (tests/support/fake_backend.py). Tests write a
// scenario of what each command prints and how it ends, run the real store against it and read back
// how every process was started.
class FakeBackend
{
public:
    FakeBackend();

    QString resourcesFolder() const { return m_root.filePath(QStringLiteral("resources")); }
    // Stands for the catalog folder: "KESTRELA_CATALOG" of every process.
    QString catalogFolder() const { return m_root.filePath(QStringLiteral("catalog")); }
    QString selectionFolder() const { return m_root.filePath(QStringLiteral("selections")); }

    // Adds one run of `command` ("*" for any command without runs of its own): directive lines as
    // fake_backend.py describes them.
    FakeBackend &script(const QString &command, const QStringList &directives);

    // The environment to start the store's processes with.
    QProcessEnvironment environment() const;

    struct Run
    {
        QString command;
        qint64 pid = 0;
        int nice = 0;
        QStringList arguments;
        QProcessEnvironment environment;
    };
    // Every run so far, in start order.
    QList<Run> runs() const;
    QStringList commandNames() const;

private:
    void writeScenario() const;

    QTemporaryDir m_root;
    QList<std::pair<QString, QStringList>> m_sections;
};
