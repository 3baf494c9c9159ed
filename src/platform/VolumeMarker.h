#pragma once

#include <QString>
#include <optional>
#include <string_view>

// The marker file ".kestrela-volume.json" at the root of a volume, written by the backend to give a
// removable volume a stable identity: {"format": "KestrelaVolume", "version": 1, "id": "<UUID>"}.
class VolumeMarker
{
public:
    static inline const QString fileName = QStringLiteral(".kestrela-volume.json");
    static inline const QString identityPrefix = QStringLiteral("kestrela:");

    // The identity "kestrela:" + the id in lower case, read from the marker of the volume mounted at
    // `volumePath`; none for a missing, linked, non-regular, oversized or malformed marker. Blocks on the
    // file system.
    static std::optional<QString> read(const QString &volumePath);
    // The identity a marker's text gives, or none.
    static std::optional<QString> identityFromJson(std::string_view json);
    // A UUID in the 8-4-4-4-12 hexadecimal form, either letter case, and nothing else.
    static bool isUuidText(std::string_view text);
};
