#pragma once

#include <QByteArray>
#include <QString>

// Writes the temporary JSON files that carry long id lists and scopes to the backend ("@" + path
// arguments). They go to a private folder of ours (mode 0700, files 0600) rather than the shared
// temporary directory, so no other user can read or swap them. The application never deletes them.
class SelectionFiles
{
public:
    // `folder` empty: the default private folder in the user's runtime directory.
    explicit SelectionFiles(QString folder = QString());

    struct Written
    {
        QString path;
        // A Russian description of the failure; empty when the file was written.
        QString error;
    };

    // Writes `json` atomically to a new file: `SelectionFile::prefix`, an upper-case UUID, ".json".
    Written write(const QByteArray &json) const;

    static QString defaultFolder();

private:
    QString preparedFolder(QString *error) const;
    // 0 when written, else the error number.
    static int writeAtomically(const QByteArray &path, const QByteArray &bytes);

    QString m_folder;
};
