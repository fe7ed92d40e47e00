// Fuzz target: decoding a pack's header and walking its directory, and the
// member name matching. Names never run past their field, the walk ends,
// and every entry matches its own whole name and its own base name.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < PACK_HEADER_SIZE) return 0;
  const PackHeader header = decode_header(data);
  std::vector<std::uint8_t> bytes(data, data + size);
  std::FILE* archive = fmemopen(bytes.data(), bytes.size(), "rb");
  if (!archive) return 0;

  static DirectoryWalk walk;
  if (start_directory_walk(&walk, archive, header.directory_offset)) {
    PackDirEntry entry;
    std::size_t entries = 0;
    while (read_next_entry(&walk, &entry)) {
      if (++entries > size / PACK_ENTRY_SIZE) __builtin_trap();
      const std::size_t length = std::strlen(entry.name);
      if (length > PACK_NAME_SIZE) __builtin_trap();
      const char* base = base_name(entry.name);
      if (base < entry.name || base > entry.name + length || std::strchr(base, '/')) __builtin_trap();
      if (!entry_matches(entry, entry.name) || !entry_matches(entry, base)) __builtin_trap();
    }
  }
  std::fclose(archive);
  return 0;
}
