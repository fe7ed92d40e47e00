// The builder's host layer: the few things that differ between platforms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

// Sizes of the stream buffers: standard output into a file or a pipe, a map,
// QUAKETEX.WAD and ~temp.hdr. A DOS program's code, data and stack share one
// 64 KiB segment, so there they are small.
#ifdef GLEANERY_DOS
constexpr std::size_t STDOUT_BUFFER_SIZE = 2 * 1024;
constexpr std::size_t MAP_BUFFER_SIZE = 4 * 1024;
constexpr std::size_t WAD_BUFFER_SIZE = 4 * 1024;
constexpr std::size_t DIRECTORY_BUFFER_SIZE = 2 * 1024;
#else
constexpr std::size_t STDOUT_BUFFER_SIZE = 1 << 16;
constexpr std::size_t MAP_BUFFER_SIZE = 1 << 16;
constexpr std::size_t WAD_BUFFER_SIZE = 1 << 16;
constexpr std::size_t DIRECTORY_BUFFER_SIZE = 1 << 16;
#endif

// The decoded offsets of one map's texture table, held where the platform
// has room for them. A table may hold 16,383 offsets and more; on DOS its
// 65,532 bytes cannot share the program's 64 KiB, so they live in a block of
// DOS memory of their own, and a table larger than one 64 KiB block cannot
// be held there.
class TextureOffsets {
 public:
  TextureOffsets() = default;
  ~TextureOffsets();
  TextureOffsets(const TextureOffsets&) = delete;
  TextureOffsets& operator=(const TextureOffsets&) = delete;

  // Room for `count` offsets in place of those held before; false when the
  // memory cannot hold them, and then none are held.
  bool resize(std::size_t count);
  std::size_t size() const { return count_; }
  void set(std::size_t index, std::int32_t offset);
  std::int32_t operator[](std::size_t index) const;

 private:
  // The block: its address, or on DOS its segment.
  std::uintptr_t block_ = 0;
  std::size_t count_ = 0;
};

// The path under which `path` (relative, levels separated by '/') exists on
// disk, each level matched without regard to letter case as on MS-DOS. Where
// several names at a level differ only in case, the first that leads to an
// existing file or directory wins, in a stable order: the exact spelling,
// then the others in byte order. Empty when there is no such file or
// directory.
std::string find_path(const std::string& path);

inline bool exists(const std::string& path) { return !find_path(path).empty(); }

// The full path of the running executable; `argv0` only as a last resort.
std::string executable_path(const char* argv0);

// Size of an open file in bytes, or -1 when it cannot be told.
std::int64_t file_size(std::FILE* stream);

// True when `stream` writes to a terminal.
bool is_terminal(std::FILE* stream);

// Seeks to an absolute position; false when that fails.
bool seek_to(std::FILE* stream, std::int64_t position);

// Opens the null device on each of the standard descriptors 0, 1 and 2 that
// is closed, so that no file the program opens later takes its place.
void guard_standard_descriptors();

// The unpacker as the command line names it: `name` itself when it is in the
// current directory, else its full path (quoted when it holds spaces or
// characters that the command interpreter gives a meaning) when it stands
// beside the executable `exe_path`; empty when it is in neither place.
// "lumpgrab.exe" counts in any letter case, and where programs need no
// extension so does an executable "lumpgrab" (the first executable case
// variant in a stable order: the exact spelling, then byte order).
std::string find_unpacker(const std::string& name, const std::string& exe_path);

// Runs `command_line` through the command interpreter and waits for it; what
// comes of it is not reported. COMSPEC, when it names a program that can be
// started, is the interpreter, started with "/c" and the command line.
// Otherwise the system's own shell runs it, with a program named by the
// first word looked for in the current directory first, as on MS-DOS.
void run_command(const std::string& command_line);

// Deletes `path` when it is a file; a directory of that name stays.
void remove_file(const char* path);

}  // namespace host
