// The few things lumpgrab does differently on POSIX, Windows and DOS. What
// the programs share is in platform/platform.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

// The block in which a member is copied, on the stack: DOS programs keep a
// small stack in their one 64 KiB segment.
#ifdef GLEANERY_DOS
constexpr std::size_t COPY_BLOCK_SIZE = 4096;
#else
constexpr std::size_t COPY_BLOCK_SIZE = 16384;
#endif

// The name beside `path` under which the member is written first, to be
// renamed into place once complete: `path` with ".lumpgrab-part" added,
// and on DOS, whose names take one extension of three letters, `path` with
// the extension ".$$$" in place of its own.
std::string temporary_path(const std::string& path);

// Sets `found` to an existing file whose path differs from `path` only in
// the letter case of its last level, or to empty when there is none. Where
// the file system itself ignores letter case, opening `path` has already
// found any such file, so it is always empty there, as it is in a
// directory whose permissions forbid listing it. False when reading the
// directory that holds it fails: then nothing was found.
bool other_case(const std::string& path, std::string* found);

// Sets `found` to the name of an existing directory in `parent` (empty for
// the current directory) that equals `name` ignoring letter case: `name`
// itself when it is a directory, else the first such name in byte order.
// Other files do not count. Empty when there is none, and always where the
// file system itself ignores letter case, as `name` finds the directory
// there; `name` alone in a directory whose permissions forbid listing it.
// False when `parent` has to be read and reading it fails: then nothing was
// found.
bool existing_directory(const std::string& parent, const std::string& name, std::string* found);

// Makes `path` a directory unless it is one already. True when it is one
// afterwards; `created` tells whether this call made it.
bool make_directory(const std::string& path, bool* created);

// Removes an empty directory; true on success.
bool remove_directory(const std::string& path);

// Renames the file `from` to `to`, replacing a file already named `to`.
bool replace_file(const std::string& from, const std::string& to);

}  // namespace host
