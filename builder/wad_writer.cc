/*
 * Builds the WAD in one pass, with the streams and the header held in a WadWriter that open_wad
 * returns and the caller hands to each later call. Lump data goes straight to the WAD, while a
 * matching directory record goes to the temporary file; finish_wad joins the two and rewrites the
 * header. A lump's record must be added before its bytes, since the record takes its offset from
 * the WAD's current position. Failures end the process through fail, except that copy_bytes
 * returns false for a short source and leaves the message to its caller.
 */
#include "wad_writer.h"

#include <climits>
#include <cstring>
#include <string>

#include "host.h"
#include "platform.h"
#include "texglean.h"

namespace {

[[noreturn]] void write_failed(const WadWriter& wad, std::FILE* stream) {
  fail(EXIT_IO_FAILED, "ERROR: Could not write '%s'\n",
       stream == wad.dir_file ? TEMP_DIR_NAME : WAD_NAME);
}

[[noreturn]] void exe_read_failed(const std::string& exe_path) {
  fail(EXIT_IO_FAILED, "ERROR: Could not read '%s'\n", exe_path.c_str());
}

[[noreturn]] void no_palette(const std::string& exe_path) {
  fail(EXIT_IO_FAILED, "ERROR: No palette at the end of '%s'\n", exe_path.c_str());
}

void write_header(const WadWriter& wad) {
  unsigned char bytes[WAD_HEADER_SIZE];
  encode_wad_header(wad.wad_header, bytes);
  write_bytes(wad, wad.wad_file, bytes, sizeof bytes);
}

// Where the next lump byte goes. WAD2 offsets are int32, so a file that
// would grow past that cannot be written correctly.
std::int32_t wad_position(const WadWriter& wad, std::int64_t room_needed) {
  // Adding the 64-bit room widens the sum, so the limit test holds even where long is 32 bits.
  const long position = std::ftell(wad.wad_file);
  if (position < 0 || position + room_needed > INT32_MAX) write_failed(wad, wad.wad_file);
  return static_cast<std::int32_t>(position);
}

// Copies the palette from the end of texglean's own file into the WAD, once
// the marker before it shows that the build put it there.
void copy_palette_from_executable(const WadWriter& wad, const std::string& exe_path) {
  std::FILE* exe = std::fopen(exe_path.c_str(), "rb");
  if (!exe) fail(EXIT_TEMP_OR_EXE, "ERROR: Could not open '%s'\n", exe_path.c_str());
  const std::int64_t exe_size = platform::file_size(exe);
  const auto tail_size = static_cast<std::int64_t>(PALETTE_MARKER_SIZE + PALETTE_SIZE);
  // A file too short for marker and palette, say 775 bytes against the 776 needed, is reported as
  // having no palette; a negative size goes to the read failure below.
  if (exe_size >= 0 && exe_size < tail_size) no_palette(exe_path);
  unsigned char marker[PALETTE_MARKER_SIZE];
  if (exe_size < 0 || !platform::seek_to(exe, exe_size - tail_size) ||
      std::fread(marker, 1, sizeof marker, exe) != sizeof marker)
    exe_read_failed(exe_path);
  if (std::memcmp(marker, PALETTE_MARKER, sizeof marker) != 0) no_palette(exe_path);
  // The stream already stands just behind the marker, where the palette starts. False can only
  // mean that the executable ran short, as a failed write would have ended the run inside
  // write_bytes.
  if (!copy_bytes(wad, exe, wad.wad_file, PALETTE_SIZE)) exe_read_failed(exe_path);
  std::fclose(exe);
}

}  // namespace

// Returning means that the stream accepted the bytes, perhaps only into its buffer; finish_wad's
// flush and close bring out later errors.
void write_bytes(const WadWriter& wad, std::FILE* stream, const void* bytes, std::size_t size) {
  if (size > 0 && std::fwrite(bytes, 1, size, stream) != size) write_failed(wad, stream);
}

WadWriter open_wad(const std::string& exe_path) {
  WadWriter wad = {};
  wad.wad_file = std::fopen(WAD_NAME, "w+b");
  if (!wad.wad_file) fail(EXIT_WAD_NOT_CREATED, "ERROR: Could not create '%s'\n", WAD_NAME);
  // Static because the stream goes on using the buffer after this function returns, until it is
  // closed. As there is one such buffer, two writers must not be open at once.
  static char wad_buffer[host::WAD_BUFFER_SIZE];
  std::setvbuf(wad.wad_file, wad_buffer, _IOFBF, sizeof wad_buffer);
  // Positioned once, the stream knows its offset: each ftell then costs no
  // system call. A file that cannot seek fails at the first ftell, as before.
  std::fseek(wad.wad_file, 0, SEEK_SET);
  wad.dir_file = std::fopen(TEMP_DIR_NAME, "w+b");
  if (!wad.dir_file) fail(EXIT_TEMP_OR_EXE, "ERROR: Could not create '%s'\n", TEMP_DIR_NAME);
  static char dir_buffer[host::TEMP_BUFFER_SIZE];
  std::setvbuf(wad.dir_file, dir_buffer, _IOFBF, sizeof dir_buffer);

  std::memcpy(wad.wad_header.magic, "WAD2", 4);
  wad.wad_header.entry_count = 0;
  wad.wad_header.directory_offset = 0;
  // A placeholder with zero count and offset, which keeps bytes 0 to 11 for finish_wad to fill in.
  write_header(wad);

  // Recorded ahead of the copy, while the position is still 12; afterwards it would be 780, the
  // end of the palette.
  add_directory_entry(&wad, "PALETTE", PALETTE_SIZE);
  copy_palette_from_executable(wad, exe_path);

  std::printf("Created '%s': %i Entries\n", WAD_NAME, static_cast<int>(wad.wad_header.entry_count));
  return wad;
}

void add_directory_entry(WadWriter* wad, const char* name, std::int32_t size) {
  WadDirEntry entry = {};  // reserved and the rest of the name zero
  // Capped at 16, so a longer name is cut and a name of 16 or more characters is stored without a
  // NUL.
  const std::size_t name_length = strnlen(name, WAD_NAME_SIZE);
  const bool is_palette = name_length == 7 && std::memcmp(name, "PALETTE", 7) == 0;

  // finish_wad computes the directory's length from this count, so each increment must go with
  // exactly one record in dir_file.
  ++wad->wad_header.entry_count;
  entry.position = wad_position(*wad, size);
  entry.disk_size = size;
  entry.size = size;
  entry.type = is_palette ? LUMP_TYPE_PALETTE : LUMP_TYPE_TEXTURE;
  entry.compression = 0;
  std::memcpy(entry.name, name, name_length);
  unsigned char bytes[WAD_ENTRY_SIZE];
  encode_wad_entry(entry, bytes);
  write_bytes(*wad, wad->dir_file, bytes, sizeof bytes);
}

bool copy_bytes(const WadWriter& wad, std::FILE* source, std::FILE* destination,
                std::int32_t count) {
  unsigned char block[COPY_BLOCK_SIZE];
  while (count > 0) {
    const std::size_t n = count < static_cast<std::int32_t>(COPY_BLOCK_SIZE)
                              ? static_cast<std::size_t>(count)
                              : COPY_BLOCK_SIZE;
    const std::size_t got = std::fread(block, 1, n, source);
    // What was read is written even when the block is short, so the destination may hold part of
    // the data when false is returned.
    write_bytes(wad, destination, block, got);
    if (got != n) return false;
    count -= static_cast<std::int32_t>(n);
  }
  return true;
}

void finish_wad(WadWriter* wad) {
  // With the palette as the only lump this is 780. It must precede the copy, which advances the
  // position.
  wad->wad_header.directory_offset = wad_position(*wad, 0);
  // Seeking flushes what is buffered, so a failed seek is a failed write.
  if (std::fseek(wad->dir_file, 0, SEEK_SET) != 0) write_failed(*wad, wad->dir_file);
  if (!copy_bytes(*wad, wad->dir_file, wad->wad_file,
                  static_cast<std::int32_t>(WAD_ENTRY_SIZE) * wad->wad_header.entry_count))
    fail(EXIT_IO_FAILED, "ERROR: Could not read '%s'\n", TEMP_DIR_NAME);
  // Going back to the start overwrites the placeholder in place; the lumps and the directory
  // behind it stay as they are.
  if (std::fseek(wad->wad_file, 0, SEEK_SET) != 0) write_failed(*wad, wad->wad_file);
  write_header(*wad);

  // Both streams are dealt with before either failure is reported, and the directory's failure is
  // reported first.
  const bool dir_closed = std::fclose(wad->dir_file) == 0;
  const bool wad_closed = std::fflush(wad->wad_file) == 0 && std::fclose(wad->wad_file) == 0;
  if (!dir_closed) fail(EXIT_IO_FAILED, "ERROR: Could not write '%s'\n", TEMP_DIR_NAME);
  if (!wad_closed) fail(EXIT_IO_FAILED, "ERROR: Could not write '%s'\n", WAD_NAME);
  // Reached only when both closes succeeded, so a run that fails earlier leaves the temporary file
  // behind.
  std::remove(TEMP_DIR_NAME);
}
