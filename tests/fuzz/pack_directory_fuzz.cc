// Fuzz target: decoding a pack's header and walking its directory, and the
// member name matching. Names never run past their field, the walk ends
// after exactly the complete entries, whether it knows the archive's size or
// not and whether it seeks or reads on, and every entry matches its own whole
// name and its own base name.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < PACK_HEADER_SIZE) return 0;
  const PackHeader header = decode_pack_header(data);
  std::vector<std::uint8_t> bytes(data, data + size);
  std::FILE* archive = fmemopen(bytes.data(), bytes.size(), "rb");
  if (!archive) return 0;

  // Walked three times: as a file, bounded by the archive's size, then to the
  // end of the stream as for a file whose size is unknown, then as a pipe,
  // read on from the end of the header. On bytes that do not change each
  // hands out exactly the complete entries from the offset to the end.
  struct Pass {
    bool seekable;
    std::int64_t size;
  };
  const Pass passes[] = {{true, static_cast<std::int64_t>(size)}, {true, -1}, {false, -1}};
  std::size_t walked[3] = {0, 0, 0};
  for (int pass = 0; pass < 3; ++pass) {
    if (!passes[pass].seekable && std::fseek(archive, PACK_HEADER_SIZE, SEEK_SET) != 0)
      __builtin_trap();
    static unsigned char batch[64 * PACK_ENTRY_SIZE];
    static DirectoryWalk walk;
    walk.batch = batch;
    walk.batch_capacity = 64;
    if (!start_directory_walk(&walk, archive, passes[pass].seekable, header.directory_offset,
                              passes[pass].size))
      continue;
    PackDirEntry entry;
    while (read_next_entry(&walk, &entry)) {
      if (++walked[pass] > size / PACK_ENTRY_SIZE) __builtin_trap();
      const std::size_t length = std::strlen(entry.name);
      if (length > PACK_NAME_SIZE) __builtin_trap();
      const char* base = base_name(entry.name);
      if (base < entry.name || base > entry.name + length || std::strchr(base, '/')) __builtin_trap();
      if (!entry_matches(entry, entry.name) || !entry_matches(entry, base)) __builtin_trap();
    }
  }
  const std::int64_t offset = header.directory_offset;
  const std::size_t complete =
      offset >= 0 && static_cast<std::size_t>(offset) < size
          ? (size - static_cast<std::size_t>(offset)) / PACK_ENTRY_SIZE
          : 0;
  // A memory stream cannot seek past its end as a file can: that seek fails,
  // and the walk hands out nothing, as a file's would there. A pipe cannot
  // go back into its header.
  if (walked[0] != complete || walked[1] != complete) __builtin_trap();
  const std::size_t piped = offset >= static_cast<std::int64_t>(PACK_HEADER_SIZE) ? complete : 0;
  if (walked[2] != piped) __builtin_trap();
  std::fclose(archive);
  return 0;
}
