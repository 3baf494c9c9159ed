#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>

// SHA-256 through OpenSSL's EVP interface, written as 64 lowercase hexadecimal digits. A file is read
// in pieces of at most 1 MiB, so memory does not grow with the file.
namespace Sha256 {

constexpr std::size_t pieceSize = std::size_t(1) << 20;

struct FileDigest
{
    // Empty on failure.
    QString hex;
    // The errno of the failing call; 0 on success.
    int error = 0;
    // The file held other than the bytes it was to hold (ofDescriptorUpTo): it grew or shrank.
    bool changedWhileRead = false;
};

QString hexOf(const QByteArray &bytes);
// Reads from the descriptor's present position to its end; the descriptor stays open.
FileDigest ofDescriptor(int descriptor);
// Reads exactly `size` bytes from the descriptor's present position: a file that ends before them or
// goes on after them (written to meanwhile) gives no digest but `changedWhileRead`, so a file that
// keeps growing ends the reading. The descriptor stays open.
FileDigest ofDescriptorUpTo(int descriptor, qint64 size);
// Opens the file read-only (following links), digests it and closes it.
FileDigest ofFile(const QString &path);

} // namespace Sha256
