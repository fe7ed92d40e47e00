// Writer for PACK archives (.pak) used as test fixtures.
//
// Layout written by make_pack:
//   0   12 bytes  header: "PACK", directory offset, directory length
//   12  ...       the members' data, one after another, in member order
//   D   64 * N    directory: 56-byte name field, int32 position, int32 size
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fx {

constexpr std::size_t kPackHeaderSize = 12;
constexpr std::size_t kPackEntrySize = 64;
constexpr std::size_t kPackNameSize = 56;

struct PackMember {
  std::string name;
  std::string data;
};

// A well-formed archive holding `members`.
std::string make_pack(const std::vector<PackMember>& members);

// Raw pieces, for archives that are not well formed.
std::string pack_header(std::string_view magic, std::int32_t directory_offset,
                        std::int32_t directory_length);
std::string pack_entry(std::string_view name, std::int32_t position, std::int32_t size);

}  // namespace fx
