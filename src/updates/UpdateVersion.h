#pragma once

#include <QString>
#include <array>
#include <compare>
#include <optional>

// A build's version and build number, each a dotted list of up to four numbers padded with zeros,
// ordered by version first, then by build.
struct UpdateVersion
{
    using Components = std::array<qint64, 4>;

    Components version{};
    Components build{};

    // Absent when either string is not one to four dot-separated runs of ASCII digits fitting 64 bits.
    static std::optional<UpdateVersion> parse(const QString &version, const QString &build);
    static std::optional<Components> components(const QString &text);

    friend auto operator<=>(const UpdateVersion &, const UpdateVersion &) = default;
    friend bool operator==(const UpdateVersion &, const UpdateVersion &) = default;
};
