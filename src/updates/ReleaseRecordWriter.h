#pragma once

#include "updates/UpdateRelease.h"

#include <QByteArray>
#include <optional>

// Writes the body a release channel serves: the record as JSON, signed with the channel's raw Ed25519
// private key, in the envelope the application verifies.
namespace ReleaseRecordWriter {

QByteArray payload(const UpdateRelease &release);
// Absent when the key is not a 32-byte Ed25519 private key.
std::optional<QByteArray> envelope(const QByteArray &payload, const QByteArray &privateKey);
// An envelope with the given payload and signature bytes, whatever they are.
QByteArray envelopeOf(const QByteArray &payload, const QByteArray &signature);

} // namespace ReleaseRecordWriter
