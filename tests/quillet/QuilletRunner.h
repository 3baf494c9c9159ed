/*
 * Lets command tests work with short file names and get the outcome back as values. write() and
 * read() move bytes in and out of the runner's folder, and run() gives Quillet::main string
 * streams in place of the process's own, so status and both outputs can be compared directly.
 */
#pragma once

#include "quillet/Quillet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

// Runs the tool in-process on files in a private temporary folder.
class QuilletRunner
{
public:
    struct Result
    {
        int status;
        std::string out;
        std::string err;
    };

    std::string path(const std::string &name) const
    {
        return m_folder.filePath(QString::fromStdString(name)).toStdString();
    }

    std::string write(const std::string &name, const std::vector<std::uint8_t> &bytes) const
    {
        QFile file(QString::fromStdString(path(name)));
        // WriteOnly truncates, so writing a name again replaces the old bytes.
        file.open(QIODevice::WriteOnly);
        file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
        return path(name);
    }

    std::vector<std::uint8_t> read(const std::string &name) const
    {
        QFile file(QString::fromStdString(path(name)));
        file.open(QIODevice::ReadOnly);
        const QByteArray data = file.readAll();
        return std::vector<std::uint8_t>(data.begin(), data.end());
    }

    bool exists(const std::string &name) const { return QFile::exists(QString::fromStdString(path(name))); }

    // Everything in the folder, hidden files included: a failed run must leave no temporary file.
    QStringList entries() const
    {
        return QDir(m_folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Arguments go through as given, so file names here must already be full paths; turn()
    // resolves them for its callers.
    Result run(const std::vector<std::string> &arguments) const
    {
        std::ostringstream out, err;
        const int status = Quillet::main(arguments, out, err);
        return {status, out.str(), err.str()};
    }

    Result turn(const std::string &source, const std::string &destination, const std::string &direction) const
    {
        return run({path(source), path(destination), direction});
    }

private:
    // Removes the folder and its contents when the runner is destroyed.
    QTemporaryDir m_folder;
};
