// The WAD2 writer: the texture file QUAKETEX.WAD, in the layout of wad.h,
// its directory gathered in ~temp.hdr until the file is finished.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "wad.h"

constexpr std::size_t COPY_BLOCK_SIZE = 2000;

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

// The writer's state from open_wad (texglean.h) to finish_wad: the WAD's
// stream, that of its directory file, and the header as it will be written.
struct WadWriter {
  std::FILE* wad_file;
  std::FILE* dir_file;
  WadHeader wad_header;
};

// Records a lump of `size` bytes that starts at the current end of
// `wad_file`. At most the first 16 bytes of `name` are used, up to its NUL.
void add_directory_entry(WadWriter* wad, const char* name, std::int32_t size);

// Copies `count` bytes from `source` to `destination`, one of the writer's
// streams (nothing when count is 0 or less), in blocks of up to 2000 bytes.
// Only bytes that were read are written; returns false when the source ran
// short.
bool copy_bytes(const WadWriter& wad, std::FILE* source, std::FILE* destination,
                std::int32_t count);

// Writes bytes to `stream`, `wad_file` or `dir_file`; a failed write ends
// the run.
void write_bytes(const WadWriter& wad, std::FILE* stream, const void* bytes, std::size_t size);
