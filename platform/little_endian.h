// Reading the little-endian integers of the file formats. It belongs to no
// program and to no platform: each program includes it, and linking it
// brings in nothing of another program.
#pragma once

#include <cstdint>

// A little-endian int32: the bytes least significant first, then two's
// complement by value, without relying on an out-of-range conversion.
inline std::int32_t read_le32(const unsigned char* bytes) {
  const std::uint32_t bits = static_cast<std::uint32_t>(bytes[0]) |
                             static_cast<std::uint32_t>(bytes[1]) << 8 |
                             static_cast<std::uint32_t>(bytes[2]) << 16 |
                             static_cast<std::uint32_t>(bytes[3]) << 24;
  if (bits <= static_cast<std::uint32_t>(INT32_MAX)) return static_cast<std::int32_t>(bits);
  return static_cast<std::int32_t>(bits - 0x80000000u) + INT32_MIN;
}
