#pragma once

#include <QString>

// The rules an application folder from an update package must meet before anything of it runs: only
// folders, regular files and symbolic links; no set-user-id or set-group-id bits; every link relative,
// with ".." only at its start, and ending inside the folder.
namespace TreePolicy {

// Whether a link at `linkPath` (relative to the tree's root, "/"-separated) pointing at `target`
// stays inside the tree; never for an empty `linkPath` (the root itself) or an empty target.
bool linkStaysInside(const QString &linkPath, const QString &target);
// Whether an entry name inside the tree is plain: relative, not empty, without "." or ".." parts.
bool plainRelativePath(const QString &path);
// Walks the tree on disk without following links; false at the first entry that breaks a rule.
bool treeIsAcceptable(const QString &root);

} // namespace TreePolicy
