// The builder's host layer: the few things that differ between platforms.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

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

// Keeps a console window that exists for this run alone readable at the end:
// when the console belongs to this process only (Explorer started it with a
// window of its own) and standard output is that console, every way out of
// the program ends with "Press any key to close this window." and waits for
// a key; the exit status stays what it was. Nothing happens in a console
// that other processes share (cmd.exe, PowerShell), into a pipe or a file,
// or on POSIX.
void hold_own_console_at_exit();

}  // namespace host
