#pragma once

#include "platform/OpenDescriptor.h"

#include <QString>
#include <memory>

// The folder copies go into, opened once (by the path the user chose): every name of a copy is made,
// looked at and given inside that descriptor, so a folder swapped for a link while copies are
// written leads none of them elsewhere. Copies share the one descriptor.
class CopyDestination
{
public:
    static CopyDestination open(const QString &path);

    const QString &path() const { return m_path; }
    // -1 when the folder could not be opened; `error()` says why.
    int descriptor() const { return m_folder ? m_folder->get() : -1; }
    int error() const { return m_error; }
    // The path of `name` in the folder, as the user reads it.
    QString filePath(const QString &name) const;

private:
    QString m_path;
    std::shared_ptr<OpenDescriptor> m_folder;
    int m_error = 0;
};
