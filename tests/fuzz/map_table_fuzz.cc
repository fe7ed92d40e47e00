// Fuzz target: the checks that decide whether a map's texture table and
// texture headers can be trusted. Whatever they accept must really be in the
// bytes: every texture they pass has all of its pixel data in the file.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bsp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An in-memory stream cannot be empty; give it one byte it must not read.
  std::vector<std::uint8_t> bytes(data, data + size);
  bytes.push_back(0);
  std::FILE* map = fmemopen(bytes.data(), bytes.size(), "rb");
  if (!map) return 0;
  const auto file_size = static_cast<std::int64_t>(size);

  static unsigned char batch[4 * 256];
  TextureTable table;
  table.batch = batch;
  table.batch_capacity = 256;
  if (read_texture_count(map, file_size, &table).empty()) {
    if (4 * static_cast<std::int64_t>(table.texture_count) > file_size) __builtin_trap();
    for (std::int32_t i = 0; i < table.texture_count; ++i) {
      std::int32_t offset = 0;
      if (!read_texture_offset(map, &table, i, &offset).empty()) __builtin_trap();
      if (offset == EMPTY_TEXTURE_SLOT) continue;
      MipTexHeader header;
      std::int32_t data_size = 0;
      if (!read_texture_header(map, file_size, table, i, offset, &header, &data_size).empty())
        break;
      if (data_size < 0 || std::ftell(map) + static_cast<std::int64_t>(data_size) > file_size)
        __builtin_trap();
      std::uint8_t block[2000];
      for (std::int32_t left = data_size; left > 0;) {
        const std::size_t n = left < 2000 ? static_cast<std::size_t>(left) : sizeof block;
        if (std::fread(block, 1, n, map) != n) __builtin_trap();
        left -= static_cast<std::int32_t>(n);
      }
    }
  }
  std::fclose(map);
  return 0;
}
