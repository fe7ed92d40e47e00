// The extractor's host layer: the few things that differ between platforms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace host {

// Sizes of the large buffers: the archive stream's buffer and the listing's
// blocks, and the blocks of 512 bytes an extraction reads at a time. A DOS
// program's code, data and stack share one 64 KiB segment, so there they
// are small.
#ifdef GLEANERY_DOS
constexpr std::size_t STREAM_BUFFER_SIZE = 4 * 1024;
constexpr std::size_t COPY_BLOCKS_PER_READ = 16;
#else
constexpr std::size_t STREAM_BUFFER_SIZE = 256 * 1024;
constexpr std::size_t COPY_BLOCKS_PER_READ = 1024;
#endif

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

// True when `stream` writes to a terminal (on DOS: the console device).
bool is_terminal(std::FILE* stream);

// True when `file_name` (no directory part) names a device rather than a
// file: on Windows "nul", "con", "aux", "prn", "com1"-"com9" and
// "lpt1"-"lpt9" in any letter case, also with an extension or trailing dots
// or spaces. On POSIX these are ordinary names.
bool is_device_name(const char* file_name);

// Size in bytes of the open file, or -1 when it is not a regular file (a
// pipe, a terminal, a device) and its size cannot be told.
std::int64_t file_size(std::FILE* stream);

// True when `stream` can seek: a file, not a pipe, a socket, a terminal or
// another device. Told by what its descriptor or handle is, not by trying a
// seek, so that the answer never depends on what the stream has read.
bool can_seek(std::FILE* stream);

// Opens the null device on each of the standard descriptors 0, 1 and 2 that
// is closed, so that no file opened later takes its number and receives
// what is meant for standard output or error. Nothing to do on Windows,
// where the C runtime guards the standard streams itself, nor on DOS.
void guard_standard_descriptors();

// Keeps a console window that exists for this run alone readable at the end:
// when the console belongs to this process only (Explorer started it with a
// window of its own) and standard output is that console, every way out of
// the program ends with "Press any key to close this window." and waits for
// a key; the exit status stays what it was. Nothing happens in a console
// that other processes share (cmd.exe, PowerShell), into a pipe or a file,
// or on POSIX.
void hold_own_console_at_exit();

}  // namespace host
