// Reader for finished WAD2 files, used to check what the builder wrote.
//
//   0   4   "WAD2"
//   4   4   int32 entry count
//   8   4   int32 directory offset
//   directory: 32 bytes an entry: int32 position, int32 disk size, int32 size,
//   u8 type, u8 compression, 2 reserved bytes, 16-byte name field
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fx {

constexpr std::size_t kWadHeaderSize = 12;
constexpr std::size_t kWadEntrySize = 32;
constexpr std::uint8_t kLumpPalette = 0x40;
constexpr std::uint8_t kLumpTexture = 0x44;

struct WadEntry {
  std::int32_t position = 0;
  std::int32_t disk_size = 0;
  std::int32_t size = 0;
  std::uint8_t type = 0;
  std::uint8_t compression = 0;
  std::string reserved;  // 2 bytes
  std::string name_raw;  // 16 bytes
  std::string name() const;
};

struct Wad {
  std::string magic;
  std::int32_t entry_count = 0;
  std::int32_t directory_offset = 0;
  std::vector<WadEntry> entries;
};

// A lump for make_wad: its name, type and bytes.
struct WadLump {
  std::string name;
  std::uint8_t type = kLumpTexture;
  std::string bytes;
};

// A finished WAD2 file holding `lumps` one after another from offset 12,
// then their directory.
std::string make_wad(const std::vector<WadLump>& lumps);

// Decodes `bytes` as a complete WAD2 file: the directory must lie inside the
// file and end exactly at its end, every lump must lie inside the file.
// Returns an empty text on success, else what is wrong.
std::string read_wad(std::string_view bytes, Wad* wad);

}  // namespace fx
