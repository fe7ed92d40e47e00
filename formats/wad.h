// The WAD2 texture file: its records and their bytes.
//
// File layout (integers are little-endian int32, offsets from the file start):
//   offset            size               content
//   0                 12                 header: "WAD2", entry count, directory offset
//   12                768                palette lump (no header of its own)
//   780               one after another  texture lumps: 40-byte texture header + pixels
//   directory offset  32 * entry count   directory, one entry per lump, palette first
//
// Directory entry, 32 bytes:
//   0  int32  position   file offset of the lump
//   4  int32  disk_size  bytes the lump occupies
//   8  int32  size       same as disk_size (lumps are stored uncompressed)
//   12 u8     type       0x40 for the name "PALETTE", else 0x44
//   13 u8     compression  0
//   14 2      reserved     0
//   16 16     name       NUL-terminated unless it fills all 16 bytes
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "little_endian.h"

constexpr std::size_t WAD_HEADER_SIZE = 12;
constexpr std::size_t WAD_ENTRY_SIZE = 32;
constexpr std::size_t WAD_NAME_SIZE = 16;
constexpr std::size_t PALETTE_SIZE = 768;
constexpr std::uint8_t LUMP_TYPE_PALETTE = 0x40;
constexpr std::uint8_t LUMP_TYPE_TEXTURE = 0x44;

struct WadHeader {
  char magic[4];
  std::int32_t entry_count;
  std::int32_t directory_offset;
};

struct WadDirEntry {
  std::int32_t position;
  std::int32_t disk_size;
  std::int32_t size;
  std::uint8_t type;
  std::uint8_t compression;
  std::uint8_t reserved[2];
  // The name's bytes, the rest zero: a name of 16 bytes has no NUL here.
  char name[WAD_NAME_SIZE];
};

// The WAD_HEADER_SIZE bytes of `header`, and the WAD_ENTRY_SIZE bytes of
// `entry`, as the file holds them.
inline void encode_wad_header(const WadHeader& header, unsigned char* bytes) {
  std::memcpy(bytes, header.magic, 4);
  write_le32(bytes + 4, header.entry_count);
  write_le32(bytes + 8, header.directory_offset);
}

inline void encode_wad_entry(const WadDirEntry& entry, unsigned char* bytes) {
  write_le32(bytes + 0, entry.position);
  write_le32(bytes + 4, entry.disk_size);
  write_le32(bytes + 8, entry.size);
  bytes[12] = entry.type;
  bytes[13] = entry.compression;
  bytes[14] = entry.reserved[0];
  bytes[15] = entry.reserved[1];
  std::memcpy(bytes + 16, entry.name, WAD_NAME_SIZE);
}
