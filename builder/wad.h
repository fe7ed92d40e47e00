// WAD2 writer: the texture file QUAKETEX.WAD.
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
#include <cstdio>

constexpr std::size_t WAD_HEADER_SIZE = 12;
constexpr std::size_t WAD_ENTRY_SIZE = 32;
constexpr std::size_t WAD_NAME_SIZE = 16;
constexpr std::size_t PALETTE_SIZE = 768;
constexpr std::size_t COPY_BLOCK_SIZE = 2000;
constexpr std::uint8_t LUMP_TYPE_PALETTE = 0x40;
constexpr std::uint8_t LUMP_TYPE_TEXTURE = 0x44;

// The palette travels at the end of the texglean executable, appended by the
// build (append_palette.cmake) behind a marker that builder/CMakeLists.txt
// defines:
//   offset from the end  size  content
//   -776                 8     PALETTE_MARKER
//   -768                 768   the palette, 256 RGB triples
// A tool that strips or rewrites the executable moves its end; without the
// marker there, the last bytes are no palette.
constexpr char PALETTE_MARKER[] = TEXGLEAN_PALETTE_MARKER;
constexpr std::size_t PALETTE_MARKER_SIZE = sizeof PALETTE_MARKER - 1;
static_assert(PALETTE_MARKER_SIZE == 8, "the palette marker takes 8 bytes");

constexpr const char WAD_NAME[] = "QUAKETEX.WAD";
constexpr const char TEMP_DIR_NAME[] = "~temp.hdr";

struct WadHeader {
  char magic[4];
  std::int32_t entry_count;
  std::int32_t directory_offset;
};

extern WadHeader wad_header;
extern std::FILE* wad_file;
extern std::FILE* dir_file;

// Records a lump of `size` bytes that starts at the current end of wad_file.
// At most the first 16 bytes of `name` are used, up to its NUL.
void add_directory_entry(const char* name, std::int32_t size);

// Copies `count` bytes from `source` to `destination` (nothing when count is
// 0 or less), in blocks of up to 2000 bytes. Only bytes that were read are
// written; returns false when the source ran short.
bool copy_bytes(std::FILE* source, std::FILE* destination, std::int32_t count);

// Writes bytes to wad_file or dir_file; a failed write ends the run.
void write_bytes(std::FILE* stream, const void* bytes, std::size_t size);
