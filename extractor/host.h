// The extractor's host layer: the few things that differ between platforms.
#pragma once

#include <cstdint>
#include <cstdio>

namespace host {

// The part of a member's base name (already cut after its last '/') that
// names a file in the current directory here. On POSIX that is the whole
// name: only '/' separates directories. On Windows it is what follows the
// last '\' or ':', which would otherwise lead into another directory or
// drive.
const char* local_file_name(const char* base_name);

// True when `path` names the very file open in `stream` (the same file, not
// just the same name: links count). False when `path` does not exist or
// cannot be examined.
bool is_same_file(std::FILE* stream, const char* path);

// True when `stream` writes to a terminal.
bool is_terminal(std::FILE* stream);

// Size of the regular file open in `stream`, or -1 when it cannot be told.
std::int64_t file_size(std::FILE* stream);

// Copies up to `count` bytes from offset `from_position` of the file open in
// `from` to the current end of `to` (opened for writing, nothing written
// through the stream yet) inside the system, without passing them through
// this process, where the system can. Returns how many bytes it copied, which
// may be none; the caller copies the rest itself and so meets any error.
std::int64_t copy_inside_system(std::FILE* from, std::int64_t from_position, std::FILE* to,
                                std::int64_t count);

}  // namespace host
