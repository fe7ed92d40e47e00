/*
 * Packs and unpacks little-endian integers and fixed-width text in byte strings, working on
 * unsigned values so that the host's byte order doesn't matter.
 */
#include "bytes.h"

namespace fx {

void put_u8(std::string& out, std::uint8_t value) {
  out.push_back(static_cast<char>(value));
}

void put_i32(std::string& out, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

void set_i32(std::string& bytes, std::size_t at, std::int32_t value) {
  // Built apart because put_i32 appends; with fewer than four bytes left at `at`, the replace
  // lengthens the string.
  std::string field;
  put_i32(field, value);
  bytes.replace(at, field.size(), field);
}

std::int32_t get_i32(std::string_view bytes, std::size_t at) {
  std::uint32_t bits = 0;
  // Highest byte first: 40 02 00 00 gives 0x240, or 576.
  for (int i = 3; i >= 0; --i)
    bits = (bits << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return static_cast<std::int32_t>(bits);
}

std::string name_field(std::string_view name, std::size_t width) {
  std::string field(name.substr(0, width));
  field.resize(width, '\0');
  return field;
}

std::string field_text(std::string_view field) {
  return std::string(field.substr(0, field.find('\0')));
}

}  // namespace fx
