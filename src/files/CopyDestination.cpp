/*
 * Opens a folder once and keeps either its shared descriptor or the errno of the failure.
 */
#include "files/CopyDestination.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>

CopyDestination CopyDestination::open(const QString &path)
{
    CopyDestination destination;
    destination.m_path = path;
    // O_DIRECTORY makes a path to a plain file fail with ENOTDIR, and O_CLOEXEC keeps the
    // descriptor from programs started through exec.
    const int folder = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        destination.m_error = errno;
    else
        destination.m_folder = std::make_shared<OpenDescriptor>(folder);
    return destination;
}

QString CopyDestination::filePath(const QString &name) const
{
    // Only joins the texts; neither the folder nor the file is looked at.
    return QDir(m_path).filePath(name);
}
