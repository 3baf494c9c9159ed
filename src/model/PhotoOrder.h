#pragma once

#include <array>
#include <cstddef>

// The four orders of a photo list: by file name or by shooting date, either way.
enum class PhotoOrder
{
    NameAscending,
    NameDescending,
    DateAscending,
    DateDescending
};

inline constexpr std::array<PhotoOrder, 4> everyPhotoOrder{
    PhotoOrder::NameAscending, PhotoOrder::NameDescending, PhotoOrder::DateAscending,
    PhotoOrder::DateDescending};

// The order the two sort choices of the interface name, and the choices back.
constexpr PhotoOrder photoOrderOf(bool byDate, bool ascending)
{
    if (byDate)
        return ascending ? PhotoOrder::DateAscending : PhotoOrder::DateDescending;
    return ascending ? PhotoOrder::NameAscending : PhotoOrder::NameDescending;
}

constexpr bool sortsByDate(PhotoOrder order)
{
    return order == PhotoOrder::DateAscending || order == PhotoOrder::DateDescending;
}

constexpr bool sortsAscending(PhotoOrder order)
{
    return order == PhotoOrder::NameAscending || order == PhotoOrder::DateAscending;
}

// One value for each order.
template <typename T> class PerPhotoOrder
{
public:
    T &operator[](PhotoOrder order) { return m_values[std::size_t(order)]; }
    const T &operator[](PhotoOrder order) const { return m_values[std::size_t(order)]; }

    friend bool operator==(const PerPhotoOrder &, const PerPhotoOrder &) = default;

private:
    std::array<T, everyPhotoOrder.size()> m_values;
};
