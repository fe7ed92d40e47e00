/*
 * Reads a map's texture table and texture headers, checking each offset and size against the file
 * size before seeking or reading there. The count step comes first: it fills the table's lump
 * offset and count and empties its batch, and the later steps rely on all three. Offsets are then
 * served from that batch, and each one leads to a header whose pixel data size is worked out. Each
 * step returns an empty string on success, otherwise the reason as text.
 */
#include "bsp.h"

#include <climits>
#include <cstring>

#include "little_endian.h"
#include "platform.h"

namespace {

bool read_exactly(std::FILE* map, void* into, std::size_t size) {
  return std::fread(into, 1, size, map) == size;
}

// How a damage message names texture `index` of the map's texture table.
std::string texture_label(std::int32_t index) { return "texture " + std::to_string(index); }

// The same with the texture's name once its header is read. The damage
// message is one line wherever it goes: the name is quoted with only
// printable bytes.
std::string texture_label(std::int32_t index, const MipTexHeader& header) {
  // The copy stops at the first NUL, so stored bytes behind it never reach the message.
  std::string name = header.name;
  for (char& byte : name) byte = platform::printable(byte);
  return texture_label(index) + " ('" + name + "')";
}

}  // namespace

std::string read_texture_count(std::FILE* map, std::int64_t file_size, TextureTable* table) {
  unsigned char header[BSP_HEADER_SIZE];
  if (file_size < static_cast<std::int64_t>(BSP_HEADER_SIZE))
    return "the file is shorter than its 108-byte header";
  if (!platform::seek_to(map, 0) || !read_exactly(map, header, sizeof header))
    return MAP_READ_FAILED;
  table->version = read_le32(header);
  table->lump_offset = read_le32(header + BSP_TEXTURE_LUMP_FIELD);
  if (table->lump_offset < 0) return "the texture lump offset is negative";
  if (table->lump_offset + 4 > file_size) return "the texture lump lies past the end of the file";

  unsigned char count[4];
  if (!platform::seek_to(map, table->lump_offset) || !read_exactly(map, count, sizeof count))
    return MAP_READ_FAILED;
  table->texture_count = read_le32(count);
  if (table->texture_count < 0) return "the texture count is negative";
  const std::int64_t table_size = 4 * static_cast<std::int64_t>(table->texture_count);
  if (table->lump_offset + 4 + table_size > file_size)
    return "the texture table runs past the end of the file";

  // An empty batch makes the first offset request load from the file, whatever its index.
  table->batch_first = 0;
  table->batch_size = 0;
  return "";
}

std::string read_texture_offset(std::FILE* map, TextureTable* table, std::int32_t index,
                                std::int32_t* offset) {
  // `index` must lie from 0 to texture_count - 1, or the size computed below would not be
  // positive. With 100 textures and room for 64, index 64 misses the first batch and loads the
  // remaining 36.
  if (index < table->batch_first || index - table->batch_first >= table->batch_size) {
    // The texture headers read since stand elsewhere in the file: the batch
    // is sought afresh.
    const std::int32_t left = table->texture_count - index;
    const std::int32_t size = left < table->batch_capacity ? left : table->batch_capacity;
    table->batch_first = index;
    // Emptied before the read, so that after a failure no later call decodes a partly filled
    // batch.
    table->batch_size = 0;
    if (!platform::seek_to(map, table->lump_offset + 4 + 4 * static_cast<std::int64_t>(index)) ||
        !read_exactly(map, table->batch, 4 * static_cast<std::size_t>(size)))
      return MAP_READ_FAILED;
    table->batch_size = size;
  }
  *offset = read_le32(table->batch + 4 * (index - table->batch_first));
  return "";
}

std::string read_texture_header(std::FILE* map, std::int64_t file_size, const TextureTable& table,
                                std::int32_t index, std::int32_t offset, MipTexHeader* header,
                                std::int32_t* data_size) {
  // An empty slot's -1 would be refused here too, so the caller has to skip it first.
  if (offset < 0) return texture_label(index) + " has a negative offset";
  const std::int64_t at = table.lump_offset + offset;
  if (at + static_cast<std::int64_t>(MIPTEX_HEADER_SIZE) > file_size)
    return texture_label(index) + " lies past the end of the file";
  if (!platform::seek_to(map, at) || !read_exactly(map, header->bytes, MIPTEX_HEADER_SIZE))
    return MAP_READ_FAILED;
  std::memcpy(header->name, header->bytes, MIPTEX_NAME_SIZE);
  header->name[MIPTEX_NAME_SIZE] = '\0';
  header->width = read_le32(header->bytes + MIPTEX_WIDTH_FIELD);
  header->height = read_le32(header->bytes + MIPTEX_HEIGHT_FIELD);
  // Both signs are checked before the unsigned casts below, which would turn a negative side into
  // a huge one.
  if (header->width < 0) return texture_label(index, *header) + " has a negative width";
  if (header->height < 0) return texture_label(index, *header) + " has a negative height";

  const std::uint64_t pixels =
      static_cast<std::uint64_t>(header->width) * static_cast<std::uint64_t>(header->height);
  // Each level has a quarter of the pixels before it: 64 by 64 gives 4096 + 1024 + 256 + 64 = 5440
  // bytes. Even the largest int32 sides cannot overflow 64 bits.
  const std::uint64_t size = pixels + pixels / 4 + pixels / 16 + pixels / 64;
  // Keeps header and pixels together within an int32, so the narrowing into `data_size` loses
  // nothing.
  if (size > static_cast<std::uint64_t>(INT32_MAX) - MIPTEX_HEADER_SIZE)
    return texture_label(index, *header) + " is too large";
  if (at + static_cast<std::int64_t>(MIPTEX_HEADER_SIZE + size) > file_size)
    return texture_label(index, *header) + " runs past the end of the file";
  *data_size = static_cast<std::int32_t>(size);
  return "";
}
