#pragma once

#include <QString>
#include <cstddef>

// SHA-256 of a file's content, read in pieces of at most 1 MiB so memory does not grow with the file.
namespace FileDigest {

constexpr std::size_t pieceSize = std::size_t(1) << 20;

struct Result
{
    // 64 lowercase hexadecimal digits; empty on failure.
    QString hex;
    // The errno of the failing call; 0 on success.
    int error = 0;
};

// Reads from the descriptor's present position to its end; the descriptor stays open.
Result ofDescriptor(int descriptor);
// Opens the file read-only (following links), digests it and closes it.
Result ofFile(const QString &path);

} // namespace FileDigest
