#pragma once

#include <sys/stat.h>

// What a copy takes over from its source besides the data: mode, ownership, extended attributes and
// times. A file system without Unix ownership, permissions or extended attributes (FAT, exFAT, some
// network shares) refuses some of them; the copy is complete without them.
namespace FileAttributes {

// Copies the attributes of `facts` (the source's) onto the open copy, times last since nothing after
// them touches the file; 0 or the error number.
int copy(int source, int copy, const struct stat &facts);

} // namespace FileAttributes
