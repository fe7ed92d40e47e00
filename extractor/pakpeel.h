// PAKPEEL: lists the members of a PACK archive or extracts one of them.
// The operations report every failure through report_error, which ends the
// process; none of them returns an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "host.h"
#include "pack.h"

// Codes of report_error, each with its fixed message. An enumeration, so
// that only these codes can be passed.
enum ErrorCode : std::int16_t {
  ERROR_CANNOT_OPEN = 0,          // "Cannot open packfile '%s'!"
  ERROR_NOT_PACKFILE = 1,         // "'%s' is not a Quake packfile!"
  ERROR_NO_FILENAME = 2,          // "No filename provided!"
  ERROR_NO_SUCH_MEMBER = 3,       // "File '%s' does not exist!"
  ERROR_UNEXPECTED_EOF = 4,       // "Unexpected end of file!"
  ERROR_CANNOT_WRITE = 5,         // "Cannot write file '%s'!"
  ERROR_CANNOT_WRITE_OUTPUT = 6,  // "Cannot write to standard output!"
  ERROR_CANNOT_READ = 7,          // "Cannot read packfile '%s'!"
};

// The open archive as the operations read it.
struct Archive {
  const char* path;  // as given on the command line
  std::FILE* stream;
  std::int32_t directory_offset;
  // Its size when it was opened, or -1 when that cannot be told (not a
  // regular file).
  std::int64_t size_at_open;
  // Whether it can seek (a file, not a pipe), decided when it was opened.
  bool seekable;
  // The walk over its directory. A run makes one, listing or extracting,
  // and its batch is large for DOS's 64 KiB: there is one for the run.
  DirectoryWalk* walk;
};

// Writes `count` bytes to standard output; a failed write ends the process.
void write_output(const char* bytes, std::size_t count);

// Writes out what standard output still holds and ends the process if
// anything written to it was lost.
void finish_output();

// Copies `length` bytes of a member name to `out` and returns the end of the
// copy. For a terminal each byte goes as platform::printable() shows it, so
// that a name cannot carry control sequences to it; otherwise the name goes
// as stored.
char* put_name(const char* name, std::size_t length, bool for_terminal, char* out);

// Writes the usage text to standard output.
void print_usage();

// Writes the message of `code` to standard error, with `name` in place of
// its %s (shown as put_name() does when standard error is a terminal), and
// ends the process with status 1.
[[noreturn]] void report_error(ErrorCode code, const char* name);

// Lists the directory on standard output; verbose when `option_text` starts
// with 'v'. Names are shown as put_name() does with `for_terminal`.
void list_directory(const Archive& archive, const char* option_text, bool for_terminal);

// Copies the first member whose base name or whole name equals
// `requested_name` into a file of the current directory named by its base
// name, then reports it on standard output, with the names shown as
// put_name() does with `for_terminal`.
void extract_member(const Archive& archive, const char* requested_name, bool for_terminal);
