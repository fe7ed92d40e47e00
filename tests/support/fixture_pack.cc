/*
 * Builds PACK archives in memory: make_pack grows the data and the directory side by side in one
 * pass, then joins them behind the header, while pack_header and pack_entry write the numbers they
 * are given, unchecked.
 */
#include "fixture_pack.h"

#include "bytes.h"

namespace fx {

std::string pack_header(std::string_view magic, std::int32_t directory_offset,
                        std::int32_t directory_length) {
  std::string out = name_field(magic, 4);
  put_i32(out, directory_offset);
  put_i32(out, directory_length);
  return out;
}

std::string pack_entry(std::string_view name, std::int32_t position, std::int32_t size) {
  std::string out = name_field(name, kPackNameSize);
  put_i32(out, position);
  put_i32(out, size);
  return out;
}

std::string make_pack(const std::vector<PackMember>& members) {
  std::string data;
  std::string directory;
  for (const PackMember& m : members) {
    // Taken before the member's data is appended: members of 5 and 3 bytes start at 12 and 17, the
    // directory at 20.
    const auto position = static_cast<std::int32_t>(kPackHeaderSize + data.size());
    directory += pack_entry(m.name, position, static_cast<std::int32_t>(m.data.size()));
    data += m.data;
  }
  const auto directory_offset = static_cast<std::int32_t>(kPackHeaderSize + data.size());
  return pack_header("PACK", directory_offset, static_cast<std::int32_t>(directory.size())) +
         data + directory;
}

}  // namespace fx
