// Reading the textures of a BSP map file.
//
// Map header, the first 108 bytes (integers are little-endian int32):
//   offset  size  field
//   0       4     version (shown, not checked)
//   4       104   13 lump descriptors: int32 offset, int32 length
//   20      4     offset of the texture lump (descriptor 2), from the file start
//
// Texture lump, at that offset:
//   0       4     texture count
//   4 + 4i  4     offset of texture i from the lump start; -1 is an empty slot
//
// Texture header, 40 bytes, at the lump offset plus the texture's offset:
//   0       16    name, NUL-terminated unless it fills all 16 bytes
//   16      4     width
//   20      4     height
//   24      16    four mip offsets from the header start (copied, not used)
// followed directly by the pixel data of the four mip levels:
// p + p/4 + p/16 + p/64 bytes, p = width * height.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

constexpr std::size_t BSP_HEADER_SIZE = 108;
constexpr std::size_t BSP_TEXTURE_LUMP_FIELD = 20;
constexpr std::size_t MIPTEX_HEADER_SIZE = 40;
constexpr std::size_t MIPTEX_NAME_SIZE = 16;
constexpr std::size_t MIPTEX_WIDTH_FIELD = 16;
constexpr std::size_t MIPTEX_HEIGHT_FIELD = 20;
constexpr std::int32_t EMPTY_TEXTURE_SLOT = -1;

// What harvesting needs of a map: its version and its texture table, of
// which one batch of entries is held at a time, in the caller's memory, so
// that memory does not grow with the number of textures.
struct TextureTable {
  std::int32_t version = 0;
  std::int64_t lump_offset = 0;
  std::int32_t texture_count = 0;
  // Room for `batch_capacity` entries of 4 bytes, which the caller gives.
  unsigned char* batch = nullptr;
  std::int32_t batch_capacity = 0;
  // The entries held there: `batch_size` of them from entry `batch_first`
  // on, as stored.
  std::int32_t batch_first = 0;
  std::int32_t batch_size = 0;
};

// One texture header: its 40 bytes as stored, and the fields decoded.
struct MipTexHeader {
  unsigned char bytes[MIPTEX_HEADER_SIZE];
  char name[MIPTEX_NAME_SIZE + 1];  // always terminated
  std::int32_t width;
  std::int32_t height;
};

// The reason given when a read of the map delivers less than it should.
constexpr char MAP_READ_FAILED[] = "the file could not be read";

// The checks below read from an open map of `file_size` bytes and return an
// empty text when all is well, else why the map is damaged, in plain words.

// Reads the header and the texture count, and checks that the texture
// table lies in the file; its entries are read as they are needed, by
// read_texture_offset.
std::string read_texture_count(std::FILE* map, std::int64_t file_size, TextureTable* table);

// Sets `offset` to entry `index` of the texture table, reading the batch of
// entries from there on when the table does not hold it. Entries are asked
// for in order, so that each batch is read once.
std::string read_texture_offset(std::FILE* map, TextureTable* table, std::int32_t index,
                                std::int32_t* offset);

// Reads the header of texture `index`, whose table entry is `offset` (not
// an empty slot), and works out the size of its pixel data, which then lies
// in the file directly behind the header, where the stream stands.
std::string read_texture_header(std::FILE* map, std::int64_t file_size, const TextureTable& table,
                                std::int32_t index, std::int32_t offset, MipTexHeader* header,
                                std::int32_t* data_size);
