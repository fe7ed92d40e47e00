// The little-endian int32 fields of the file formats, read and written byte
// by byte, so that the host's own byte order never shows.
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

// Writes `value` as the 4 bytes of a little-endian int32 at `at`.
inline void write_le32(unsigned char* at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(bits >> (8 * i));
}
