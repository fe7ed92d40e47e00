// Little-endian byte helpers for building and decoding fixture files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fx {

void put_u8(std::string& out, std::uint8_t value);
void put_i32(std::string& out, std::int32_t value);

// Overwrites the four bytes at `at` with a little-endian int32.
void set_i32(std::string& bytes, std::size_t at, std::int32_t value);

// Reads a little-endian int32 at `at`; the bytes must be there.
std::int32_t get_i32(std::string_view bytes, std::size_t at);

// A fixed-width name field: the name, then NUL bytes up to `width`.
// A name of `width` bytes or more is cut to exactly `width` bytes, unterminated.
std::string name_field(std::string_view name, std::size_t width);

// The text of a name field up to its first NUL (or the whole field).
std::string field_text(std::string_view field);

}  // namespace fx
