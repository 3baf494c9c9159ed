#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <sys/stat.h>

// Small application folders in a test's temporary folder: a manifest and bin/<executable>.
struct ApplicationFolderFixture
{
    QString identifier = QStringLiteral("local.test.kestrela");
    QString version = QStringLiteral("1.0");
    QString build = QStringLiteral("1");
    QString executable = QStringLiteral("kestrela");
    // The executable's content; by default the start of an x86-64 ELF file.
    QByteArray program = elfHeader(62);

    static QByteArray elfHeader(int machine)
    {
        QByteArray header(64, '\0');
        header[0] = 0x7f;
        header[1] = 'E';
        header[2] = 'L';
        header[3] = 'F';
        header[4] = 2; // 64-bit
        header[5] = 1; // little-endian
        header[6] = 1;
        header[16] = 2; // executable
        header[18] = char(machine & 0xff);
        header[19] = char(machine >> 8);
        return header;
    }

    QByteArray manifest() const
    {
        return QStringLiteral(
                   R"({"CFBundleIdentifier":"%1","CFBundleShortVersionString":"%2","CFBundleVersion":"%3","CFBundleExecutable":"%4"})")
            .arg(identifier, version, build, executable)
            .toUtf8();
    }

    // The installed 1.0 (1) at "<root>/apps/Kestrela" and the newer 1.1 (2) at "<root>/build/Kestrela".
    static bool writeInstalledAndNext(const QString &root)
    {
        ApplicationFolderFixture next;
        next.version = QStringLiteral("1.1");
        next.build = QStringLiteral("2");
        return ApplicationFolderFixture().writeAt(root + QStringLiteral("/apps/Kestrela")) &&
               next.writeAt(root + QStringLiteral("/build/Kestrela"));
    }

    // Writes the folder at `path` (made when missing); answers false on any failure.
    bool writeAt(const QString &path) const
    {
        QDir().mkpath(path + QStringLiteral("/bin"));
        QFile manifestFile(path + QStringLiteral("/kestrela-bundle.json"));
        if (!manifestFile.open(QIODevice::WriteOnly) || manifestFile.write(manifest()) < 0)
            return false;
        QFile programFile(path + QStringLiteral("/bin/") + executable);
        if (!programFile.open(QIODevice::WriteOnly) || programFile.write(program) < 0)
            return false;
        programFile.close();
        return ::chmod(QFile::encodeName(programFile.fileName()).constData(), 0755) == 0;
    }
};
