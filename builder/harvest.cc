// Texture harvesting: every texture of the eight maps into the WAD.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "bsp.h"
#include "host.h"
#include "platform.h"
#include "texglean.h"
#include "wad_writer.h"

namespace {

// Ends the run with status 7 when `damage` says how the map is damaged.
void fail_if_damaged(const char* path, const std::string& damage) {
  if (!damage.empty())
    fail(EXIT_MAP_DAMAGED, "ERROR: '%s' is damaged: %s.\n", path, damage.c_str());
}

// Writes a non-negative value in decimal; returns the number of digits.
std::size_t put_decimal(char* at, std::int32_t value) {
  char digits[10];
  std::size_t count = 0;
  auto rest = static_cast<std::uint32_t>(value);
  do {
    digits[count++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  for (std::size_t i = 0; i < count; ++i) at[i] = digits[count - 1 - i];
  return count;
}

// The line "  NAME (WIDTHxHEIGHT)", put together by hand: on maps of many
// small textures printf's work on its format would cost more than copying
// the texture. Width and height have been checked to be non-negative. On a
// terminal the name shows only printable bytes, so that a map cannot send
// the terminal control sequences; files and pipes get it as stored.
void print_texture_line(const MipTexHeader& header, bool stdout_is_terminal) {
  char line[2 + MIPTEX_NAME_SIZE + 2 + 10 + 1 + 10 + 2];
  std::size_t length = 0;
  line[length++] = ' ';
  line[length++] = ' ';
  const std::size_t name_length = std::strlen(header.name);
  std::memcpy(line + length, header.name, name_length);
  if (stdout_is_terminal)
    for (std::size_t i = 0; i < name_length; ++i)
      line[length + i] = platform::printable(line[length + i]);
  length += name_length;
  line[length++] = ' ';
  line[length++] = '(';
  length += put_decimal(line + length, header.width);
  line[length++] = 'x';
  length += put_decimal(line + length, header.height);
  line[length++] = ')';
  line[length++] = '\n';
  std::fwrite(line, 1, length, stdout);
}

// Copies every texture of one map into the WAD, with a line for each.
void harvest_map(WadWriter* wad, const char* path, bool stdout_is_terminal) {
  const std::string found = host::find_path(path);
  std::FILE* map = found.empty() ? nullptr : std::fopen(found.c_str(), "rb");
  const std::int64_t file_size = map ? platform::file_size(map) : -1;
  if (file_size < 0) fail(EXIT_MAP_NOT_OPENED, "ERROR: Could not open '%s'.\n", path);
  static char map_buffer[host::MAP_BUFFER_SIZE];
  std::setvbuf(map, map_buffer, _IOFBF, sizeof map_buffer);

  // Static: the batch of entries stays off the stack, which DOS keeps small.
  static unsigned char batch[4 * host::TABLE_BATCH];
  TextureTable table;
  table.batch = batch;
  table.batch_capacity = static_cast<std::int32_t>(host::TABLE_BATCH);
  fail_if_damaged(path, read_texture_count(map, file_size, &table));
  std::printf("BSP Version = 0x%" PRIX32 "\nThere are %" PRId32 " MIP textures.\n",
              static_cast<std::uint32_t>(table.version), table.texture_count);

  for (std::int32_t i = 0; i < table.texture_count; ++i) {
    std::int32_t offset = 0;
    fail_if_damaged(path, read_texture_offset(map, &table, i, &offset));
    if (offset == EMPTY_TEXTURE_SLOT) continue;
    MipTexHeader header;
    std::int32_t data_size = 0;
    fail_if_damaged(path,
                    read_texture_header(map, file_size, table, i, offset, &header, &data_size));
    print_texture_line(header, stdout_is_terminal);
    add_directory_entry(wad, header.name,
                        data_size + static_cast<std::int32_t>(MIPTEX_HEADER_SIZE));
    write_bytes(*wad, wad->wad_file, header.bytes, MIPTEX_HEADER_SIZE);
    if (!copy_bytes(*wad, map, wad->wad_file, data_size)) fail_if_damaged(path, MAP_READ_FAILED);
  }
  std::fclose(map);
}

}  // namespace

void harvest_all_maps(WadWriter* wad, bool stdout_is_terminal) {
  for (int n = 1; n <= 8; ++n) {
    std::printf("\n*** E1M%i:\n", n);
    char path[32];
    std::snprintf(path, sizeof path, "maps/e1m%i.bsp", n);
    harvest_map(wad, path, stdout_is_terminal);
  }
}
