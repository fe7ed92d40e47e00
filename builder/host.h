// The builder's host layer: the few things that differ between platforms.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

// The path under which `path` (relative, levels separated by '/') exists on
// disk, each level matched without regard to letter case as on MS-DOS; an
// exact match wins where several names differ only in case. Empty when there
// is no such file or directory.
std::string find_path(const std::string& path);

inline bool exists(const std::string& path) { return !find_path(path).empty(); }

// The full path of the running executable; `argv0` only as a last resort.
std::string executable_path(const char* argv0);

// Size of an open file in bytes, or -1 when it cannot be told.
std::int64_t file_size(std::FILE* stream);

// Seeks to an absolute position; false when that fails.
bool seek_to(std::FILE* stream, std::int64_t position);

}  // namespace host
