#pragma once

#include <QString>

// The path rules of an application folder from an update package: every name plain, every link
// relative, with ".." only at its start, and ending inside the folder. UpdateArchive applies them,
// with the rules on kinds and modes, to every entry of a package and of a folder on disk.
namespace TreePolicy {

// Whether a link at `linkPath` (relative to the tree's root, "/"-separated) pointing at `target`
// stays inside the tree; never for an empty `linkPath` (the root itself) or an empty target.
bool linkStaysInside(const QString &linkPath, const QString &target);
// Whether an entry name inside the tree is plain: relative, not empty, without "." or ".." parts.
bool plainRelativePath(const QString &path);

} // namespace TreePolicy
