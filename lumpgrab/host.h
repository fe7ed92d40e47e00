// The few things lumpgrab does differently on POSIX, Windows and DOS. What
// the programs share is in platform/platform.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform.h"

namespace host {

// lumpgrab's memory budget, on MS-DOS and elsewhere, with why each size is
// what it is. Its streams (the pack, the member's file, standard output)
// keep the C library's own buffers, from the heap: on DOS 512 bytes each
// (the block size that the runtime's fstat gives), within the heap's room
// that the link checks (platform/dos/link.ld).
//
// The block in which a member is copied, on the stack: on DOS half of the
// stack's 8 KiB room in the one 64 KiB segment, elsewhere a read and a
// write per 16 KiB.
constexpr std::size_t COPY_BLOCK_SIZE = platform::ON_DOS ? 4096 : 16384;

// The `attempt`-th name beside `path` under which the member may be written
// first, to be renamed into place once complete; empty after the last.
// Attempt 0 is `path` with ".lumpgrab-part" added, the next ones
// ".lumpgrab-part1" to ".lumpgrab-part99"; on DOS, whose names take one
// extension of three letters, `path` with the extension ".$$$" in place of
// its own, then ".$01" to ".$99".
constexpr int TEMPORARY_ATTEMPTS = 100;
inline std::string temporary_path(const std::string& path, int attempt) {
  if (attempt < 0 || attempt >= TEMPORARY_ATTEMPTS) return "";
  if constexpr (platform::ON_DOS) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.find('.', slash == std::string::npos ? 0 : slash + 1);
    std::string extension = ".$$$";
    if (attempt > 0) {
      extension[2] = static_cast<char>('0' + attempt / 10);
      extension[3] = static_cast<char>('0' + attempt % 10);
    }
    return path.substr(0, dot) + extension;
  } else {
    return path + ".lumpgrab-part" + (attempt == 0 ? "" : std::to_string(attempt));
  }
}

// On MS-DOS, where the runtime asks the program what Ctrl-C does: the file
// that create_new made last is deleted, unless it was renamed or deleted
// since, and the run ends with `status`. Elsewhere the system's own
// handling stands.
void on_interrupt(int status);

// Creates the new file `path`, by this call and by no other, for writing in
// binary: its descriptor, or -1 with errno set, EEXIST when something of
// that name exists already.
int create_new(const std::string& path);

// On DOS a name that a driver's device holds (under any extension) is one
// that create_new finds taken: that device, opened for reading, so that the
// caller tells it by platform::is_device as it does a device that a name
// opened. Null when no device holds `path`, and on other systems.
std::FILE* device_holding(const std::string& path);

// True when `path` names an existing directory.
bool is_directory(const std::string& path);

// Makes `path` a directory unless it is one already. True when it is one
// afterwards; `created` tells whether this call made it.
bool make_directory(const std::string& path, bool* created);

// Removes an empty directory; true on success.
bool remove_directory(const std::string& path);

// Renames the file `from` to `to`, replacing a file already named `to`.
bool replace_file(const std::string& from, const std::string& to);

}  // namespace host
