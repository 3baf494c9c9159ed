#pragma once

// One entry of a record's field table: the JSON key and the member it codes. A record's table is a
// tuple of these in wire order; `RecordDecoding.h` and `RecordEncoding.h` are both driven by it.

#include <optional>
#include <string_view>

template <typename Record, typename T, bool Reference = false> struct RecordField
{
    using Type = T;
    // The field holds a record's id (its own, or one it names): see SharedIds.
    static constexpr bool reference = Reference;
    std::string_view key;
    T Record::*member;
};

template <typename Record, typename T>
constexpr RecordField<Record, T> field(std::string_view key, T Record::*member)
{
    return {key, member};
}

// A field holding the id of a folder, photo or person of the catalog: decoded, it shares the text of
// that id with every other record naming it (SharedIds).
template <typename Record, typename T>
constexpr RecordField<Record, T, true> reference(std::string_view key, T Record::*member)
{
    return {key, member};
}

template <typename T> inline constexpr bool isOptionalField = false;
template <typename T> inline constexpr bool isOptionalField<std::optional<T>> = true;
