/*
 * Writes the texture WAD front to back through the stream and header globals, while the directory,
 * whose length is known only after the last lump, gathers in a temporary file. open_wad must run
 * first: it puts down a provisional header and the palette lump. For a further lump,
 * add_directory_entry has to run before the lump's bytes are written, because it records the
 * current file position as the lump's start. finish_wad then appends the directory and overwrites
 * the header with the final values.
 */
#include "wad.h"

#include <climits>
#include <cstring>

#include "host.h"
#include "platform.h"
#include "texglean.h"

WadHeader wad_header;
std::FILE* wad_file = nullptr;
std::FILE* dir_file = nullptr;

namespace {

// Decides by comparison with dir_file alone, so every other stream is reported under the WAD's
// name.
const char* stream_name(std::FILE* stream) {
  return stream == dir_file ? TEMP_DIR_NAME : WAD_NAME;
}

[[noreturn]] void write_failed(std::FILE* stream) {
  fail(EXIT_IO_FAILED, "ERROR: Could not write '%s'\n", stream_name(stream));
}

[[noreturn]] void exe_read_failed() {
  fail(EXIT_IO_FAILED, "ERROR: Could not read '%s'\n", exe_path.c_str());
}

[[noreturn]] void no_palette() {
  fail(EXIT_IO_FAILED, "ERROR: No palette at the end of '%s'\n", exe_path.c_str());
}

// Shifting an unsigned copy gives the same little-endian bytes on any host: 780 (0x30C) becomes 0C
// 03 00 00.
void put_i32(unsigned char* at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(bits >> (8 * i));
}

void write_header() {
  unsigned char bytes[WAD_HEADER_SIZE];
  std::memcpy(bytes, wad_header.magic, 4);
  put_i32(bytes + 4, wad_header.entry_count);
  put_i32(bytes + 8, wad_header.directory_offset);
  write_bytes(wad_file, bytes, sizeof bytes);
}

// Where the next lump byte goes. WAD2 offsets are int32, so a file that
// would grow past that cannot be written correctly.
std::int32_t wad_position(std::int64_t room_needed) {
  // The sum is made in 64 bits, so it cannot wrap even where long has 32. A negative position is
  // ftell's failure; an end offset of exactly INT32_MAX still passes.
  const long position = std::ftell(wad_file);
  if (position < 0 || position + room_needed > INT32_MAX) write_failed(wad_file);
  return static_cast<std::int32_t>(position);
}

// Copies the palette from the end of texglean's own file into the WAD, once
// the marker before it shows that the build put it there.
void copy_palette_from_executable() {
  std::FILE* exe = std::fopen(exe_path.c_str(), "rb");
  if (!exe) fail(EXIT_TEMP_OR_EXE, "ERROR: Could not open '%s'\n", exe_path.c_str());
  const std::int64_t exe_size = platform::file_size(exe);
  const auto tail_size = static_cast<std::int64_t>(PALETTE_MARKER_SIZE + PALETTE_SIZE);
  if (exe_size >= 0 && exe_size < tail_size) no_palette();
  unsigned char marker[PALETTE_MARKER_SIZE];
  // Reading the marker leaves the stream on the palette's first byte, so the copy below needs no
  // second seek. In a 100000-byte file the marker starts at 99224 and the palette at 99232.
  if (exe_size < 0 || !host::seek_to(exe, exe_size - tail_size) ||
      std::fread(marker, 1, sizeof marker, exe) != sizeof marker)
    exe_read_failed();
  if (std::memcmp(marker, PALETTE_MARKER, sizeof marker) != 0) no_palette();
  if (!copy_bytes(exe, wad_file, PALETTE_SIZE)) exe_read_failed();
  std::fclose(exe);
}

}  // namespace

void write_bytes(std::FILE* stream, const void* bytes, std::size_t size) {
  if (size > 0 && std::fwrite(bytes, 1, size, stream) != size) write_failed(stream);
}

void open_wad() {
  wad_file = std::fopen(WAD_NAME, "w+b");
  if (!wad_file) fail(EXIT_WAD_NOT_CREATED, "ERROR: Could not create '%s'\n", WAD_NAME);
  static char wad_buffer[host::WAD_BUFFER_SIZE];
  std::setvbuf(wad_file, wad_buffer, _IOFBF, sizeof wad_buffer);
  // Positioned once, the stream knows its offset: each ftell then costs no
  // system call. A file that cannot seek fails at the first ftell, as before.
  std::fseek(wad_file, 0, SEEK_SET);
  dir_file = std::fopen(TEMP_DIR_NAME, "w+b");
  if (!dir_file) fail(EXIT_TEMP_OR_EXE, "ERROR: Could not create '%s'\n", TEMP_DIR_NAME);
  static char dir_buffer[host::TEMP_BUFFER_SIZE];
  std::setvbuf(dir_file, dir_buffer, _IOFBF, sizeof dir_buffer);

  std::memcpy(wad_header.magic, "WAD2", 4);
  wad_header.entry_count = 0;
  wad_header.directory_offset = 0;
  // Count and offset are still zero; writing them now reserves the first 12 bytes, so that the
  // palette lands at offset 12.
  write_header();

  add_directory_entry("PALETTE", PALETTE_SIZE);
  copy_palette_from_executable();

  std::printf("Created '%s': %i Entries\n", WAD_NAME, static_cast<int>(wad_header.entry_count));
}

void add_directory_entry(const char* name, std::int32_t size) {
  unsigned char entry[WAD_ENTRY_SIZE] = {};
  const std::size_t name_length = strnlen(name, WAD_NAME_SIZE);
  // The length has to match too, so "PALETTE2" is typed as a texture.
  const bool is_palette = name_length == 7 && std::memcmp(name, "PALETTE", 7) == 0;

  ++wad_header.entry_count;
  // Passing the size as the room needed ends the run before an oversized lump is begun.
  put_i32(entry + 0, wad_position(size));
  put_i32(entry + 4, size);
  put_i32(entry + 8, size);
  entry[12] = is_palette ? LUMP_TYPE_PALETTE : LUMP_TYPE_TEXTURE;
  entry[13] = 0;  // compression
  std::memcpy(entry + 16, name, name_length);
  write_bytes(dir_file, entry, sizeof entry);
}

bool copy_bytes(std::FILE* source, std::FILE* destination, std::int32_t count) {
  unsigned char block[COPY_BLOCK_SIZE];
  while (count > 0) {
    // A count of 4500 goes in blocks of 2000, 2000 and 500.
    const std::size_t n = count < static_cast<std::int32_t>(COPY_BLOCK_SIZE)
                              ? static_cast<std::size_t>(count)
                              : COPY_BLOCK_SIZE;
    const std::size_t got = std::fread(block, 1, n, source);
    write_bytes(destination, block, got);
    if (got != n) return false;
    count -= static_cast<std::int32_t>(n);
  }
  return true;
}

void finish_wad() {
  // Taken after the last lump and before the directory is copied, which would move the position.
  wad_header.directory_offset = wad_position(0);
  // Seeking flushes what is buffered, so a failed seek is a failed write.
  if (std::fseek(dir_file, 0, SEEK_SET) != 0) write_failed(dir_file);
  // One 32-byte record was written per counted entry, so a palette and two textures make 96 bytes.
  if (!copy_bytes(dir_file, wad_file, static_cast<std::int32_t>(WAD_ENTRY_SIZE) * wad_header.entry_count))
    fail(EXIT_IO_FAILED, "ERROR: Could not read '%s'\n", TEMP_DIR_NAME);
  if (std::fseek(wad_file, 0, SEEK_SET) != 0) write_failed(wad_file);
  write_header();

  // Buffered bytes may reach the disk only here, so the results of flushing and closing count as
  // write results.
  const bool dir_closed = std::fclose(dir_file) == 0;
  const bool wad_closed = std::fflush(wad_file) == 0 && std::fclose(wad_file) == 0;
  if (!dir_closed) fail(EXIT_IO_FAILED, "ERROR: Could not write '%s'\n", TEMP_DIR_NAME);
  if (!wad_closed) fail(EXIT_IO_FAILED, "ERROR: Could not write '%s'\n", WAD_NAME);
  std::remove(TEMP_DIR_NAME);
}
