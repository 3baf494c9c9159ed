#pragma once

#include <QFile>
#include <QString>

// Opening a photo's file to read it. Its path may name anything by now: a pipe, whose opening waits
// for a writer that never comes, a socket, a device, a link put in the file's place. The file is
// opened without waiting and without following a last link, and kept open only when it is a plain
// file; what reads it then reads this very file, whatever the path names meanwhile.
namespace PlainFile {

// Opens `file` for reading on the plain file at `path`; false, with `file` closed, for anything else.
bool open(QFile &file, const QString &path);
// A path naming the file `file` holds open, for readers that take a path (libheif's).
QString openedPath(const QFile &file);

} // namespace PlainFile
