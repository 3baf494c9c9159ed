#pragma once

#include <cstdint>
#include <span>

// The CRC-32 of PNG chunks (ISO 3309 polynomial, reflected).
class Crc32
{
public:
    static std::uint32_t of(std::span<const std::uint8_t> bytes);
};
