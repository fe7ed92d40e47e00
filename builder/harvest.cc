// Texture harvesting: every texture of the eight maps into the WAD.
#include <cinttypes>
#include <cstdio>

#include "bsp.h"
#include "host.h"
#include "texglean.h"
#include "wad.h"

namespace {

constexpr std::size_t MAP_BUFFER_SIZE = 1 << 16;

void check(const char* path, const std::string& damage) {
  if (!damage.empty())
    fail(EXIT_MAP_DAMAGED, "ERROR: '%s' is damaged: %s.\n", path, damage.c_str());
}

}  // namespace

void harvest_map(const char* path) {
  const std::string found = host::find_path(path);
  std::FILE* map = found.empty() ? nullptr : std::fopen(found.c_str(), "rb");
  const std::int64_t file_size = map ? host::file_size(map) : -1;
  if (file_size < 0) fail(EXIT_MAP_NOT_OPENED, "ERROR: Could not open '%s'.\n", path);
  // A buffer of our own: given none, the C library may keep its default size.
  static char map_buffer[MAP_BUFFER_SIZE];
  std::setvbuf(map, map_buffer, _IOFBF, sizeof map_buffer);

  TextureTable table;
  check(path, read_texture_table(map, file_size, &table));
  std::printf("BSP Version = 0x%" PRIX32 "\nThere are %" PRId32 " MIP textures.\n",
              static_cast<std::uint32_t>(table.version), table.texture_count);

  for (std::int32_t i = 0; i < table.texture_count; ++i) {
    if (table.texture_offsets[static_cast<std::size_t>(i)] == EMPTY_TEXTURE_SLOT) continue;
    MipTexHeader header;
    std::int32_t data_size = 0;
    check(path, read_texture_header(map, file_size, table, i, &header, &data_size));
    std::printf("  %s (%" PRId32 "x%" PRId32 ")\n", header.name, header.width, header.height);
    add_directory_entry(header.name, data_size + static_cast<std::int32_t>(MIPTEX_HEADER_SIZE));
    write_bytes(wad_file, header.bytes, MIPTEX_HEADER_SIZE);
    if (!copy_bytes(map, wad_file, data_size)) check(path, MAP_READ_FAILED);
  }
  std::fclose(map);
}

void harvest_all_maps() {
  for (int n = 1; n <= 8; ++n) {
    std::printf("\n*** E1M%i:\n", n);
    char path[32];
    std::snprintf(path, sizeof path, "maps/e1m%i.bsp", n);
    harvest_map(path);
  }
}
