#pragma once

// One entry of a record's field table: the JSON key and the member it codes. A record's table is a
// tuple of these in wire order; `RecordDecoding.h` and `RecordEncoding.h` are both driven by it.

#include <optional>
#include <string_view>

template <typename Record, typename T> struct RecordField
{
    using Type = T;
    std::string_view key;
    T Record::*member;
};

template <typename Record, typename T>
constexpr RecordField<Record, T> field(std::string_view key, T Record::*member)
{
    return {key, member};
}

template <typename T> inline constexpr bool isOptionalField = false;
template <typename T> inline constexpr bool isOptionalField<std::optional<T>> = true;
