// The builder's host layer: what only texglean does differently on each
// platform. What the programs share is in platform/platform.h.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform.h"

namespace host {

// What the run does on MS-DOS, where the runtime asks the program, when the
// user types Ctrl-C: deletes the unpacker's output file while it may be
// there, writes out standard output and ends with `status`; and when memory
// runs out: calls `report`, which ends the run. Elsewhere the system's own
// handling stands.
void on_interrupt(int status);
void on_out_of_memory(void (*report)());

// texglean's memory budget: every buffer it keeps for the run, in bytes,
// on MS-DOS and elsewhere, each with why it is that large. On DOS, where
// code, data, heap and stack share one 64 KiB segment, each is as small as
// costs no speed against a plain copy of 2 KiB blocks (bench/dos), and the
// link fails where the heap would keep less than its room
// (platform/dos/link.ld). Elsewhere large buffers save system calls. The
// 2000-byte block of copy_bytes is the same everywhere, on the stack.
// Given no buffer of its own, a stream might keep the C library's small
// default, and each 2000-byte block would cost a system call.
//
// Standard output into a file or a pipe: a line of about 25 bytes a
// texture; on DOS a write per 20 lines, which costs nothing beside the
// textures' bytes.
constexpr std::size_t STDOUT_BUFFER_SIZE = platform::ON_DOS ? 512 : 64 * 1024;
// A map, read in 2000-byte blocks: on DOS a read per 2 KiB, as many as a
// plain copy makes.
constexpr std::size_t MAP_BUFFER_SIZE = platform::ON_DOS ? 2 * 1024 : 64 * 1024;
// QUAKETEX.WAD, written in 2000-byte blocks: on DOS a write per 2 KiB, as
// many as a plain copy makes.
constexpr std::size_t WAD_BUFFER_SIZE = platform::ON_DOS ? 2 * 1024 : 64 * 1024;
// ~temp.hdr: a 32-byte entry a texture, read back once at the end: on DOS
// a write per 16 textures.
constexpr std::size_t TEMP_BUFFER_SIZE = platform::ON_DOS ? 512 : 64 * 1024;
// The texture table's entries held at a time, 4 bytes each, read as the
// harvest reaches them: memory stays the same however large the table,
// and a map's table costs a read per 256 textures.
constexpr std::size_t TABLE_BATCH = 256;

// The path under which `path` (relative, levels separated by '/') exists on
// disk, each level matched without regard to letter case as on MS-DOS. Where
// several names at a level differ only in case, the first that leads to an
// existing file or directory wins, in a stable order: the exact spelling,
// then the others in byte order. Empty when there is no such file or
// directory, and when reading a directory on the way for the other
// spellings of a level fails: a spelling in the part not read might come
// first. A directory whose permissions forbid listing it offers only the
// exact spelling.
std::string find_path(const std::string& path);

inline bool exists(const std::string& path) { return !find_path(path).empty(); }

// The levels of `path`, split at '/', leaving out empty ones and ".".
inline std::vector<std::string> path_levels(const std::string& path) {
  std::vector<std::string> levels;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string level = path.substr(start, slash - start);
    if (!level.empty() && level != ".") levels.push_back(std::move(level));
    start = slash + 1;
  }
  return levels;
}

// The full path of the running executable; `argv0` only as a last resort.
std::string executable_path(const char* argv0);

// A program found for the command line.
struct Program {
  // How a command line names it for an interpreter that looks programs up
  // itself, as MS-DOS's does: its bare name when it is in the current
  // directory, else its full path. Empty when no program was found.
  std::string name;
  // Its file as spelt on disk, for a host whose shell looks a bare name up
  // only on the PATH.
  std::string file;
};

// The unpacker `name`: in the current directory, else beside the
// executable `exe_path`. "lumpgrab.exe" counts in any letter case, and
// where programs need no extension so does an executable "lumpgrab"; of
// several spellings the first that can run wins, in a stable order: the
// exact spelling, then byte order; a directory whose reading fails offers
// only an executable "lumpgrab.exe" spelt so. A path beside the executable
// that the command interpreter would still change, whatever its quotes,
// does not count.
Program find_unpacker(const std::string& name, const std::string& exe_path);

// Readies the run of `program` with its output into the file `output`;
// empty when it may run, else why the map cannot be extracted here, as a
// sentence for the user. On MS-DOS the interpreter could otherwise stop at
// a prompt of its own: texglean checks that DOS can give the interpreter
// and the unpacker the memory they need, and creates `output` itself.
// Elsewhere there is nothing to ready.
std::string prepare_command(const Program& program, const std::string& output);

// Runs `program` with `arguments` through the command interpreter, its
// standard output redirected into the file `output`, and waits for it;
// what the command itself comes to is not reported. Each word is quoted
// where the interpreter would act on its characters. COMSPEC, when it names
// a program that can be started, is the interpreter, started with "/c" and
// the command line; otherwise the system's own shell runs it. Null when an
// interpreter ran (or the host cannot tell), else, as a sentence for the
// user, that none could be started.
const char* run_command(const Program& program, const std::vector<std::string>& arguments,
                        const std::string& output);

// Why the map is still missing after the unpacker ran with its output
// into the file `output`, as a sentence for the user; null where the user
// has seen the cause already. On MS-DOS the shell writes its own messages
// ("Program too big to fit in memory") to standard output, so into
// `output`: its first line that holds more than blanks, else that the
// unpacker made no map. Elsewhere they reach standard error.
const char* why_not_extracted(const std::string& output);

// Deletes `path` when it is a file; a directory of that name stays.
void remove_file(const char* path);

}  // namespace host
