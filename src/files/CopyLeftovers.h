#pragma once

#include <QString>
#include <QStringList>

// The hidden files ".kestrela-copy-" + UUID that a copy writes in the destination folder where the
// file system has no unnamed files, and what a crash leaves of them. Each is locked (an open file
// description lock) from its creation until it is named or removed, so a file of ours that nobody
// holds locked is a leftover: the sweep before a copy removes exactly those, and nothing else
// (never another name, another owner's file, a link or a folder).
namespace CopyLeftovers {

// A new hidden name: ".kestrela-copy-" + a UUID in upper case.
QString temporaryName();
bool isTemporaryName(const QString &name);

// Marks the open file as held by a running copy; false when the file system keeps no locks (its
// leftovers then stay, as they always did).
bool hold(int descriptor);

// The hidden copy files of ours in `folder`, held or not.
QStringList temporaryNames(const QString &folder);
// Removes the leftovers of earlier copies from `folder`; the number removed.
int sweep(const QString &folder);

} // namespace CopyLeftovers
