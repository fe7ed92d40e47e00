// What pakpeel writes on its standard streams beyond its listing's lines:
// the names as they are shown, and its one way to end a run on an error,
// report_error, which every operation calls where it finds one.
#pragma once

#include <cstddef>
#include <cstdint>

// The status of every run that report_error ends, and on MS-DOS of one that
// Ctrl-C ends.
constexpr int EXIT_STATUS_ERROR = 1;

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

// Writes the message of `code` to standard error, with `name` in place of
// its %s (shown as put_name() does when standard error is a terminal), and
// ends the process with status 1.
[[noreturn]] void report_error(ErrorCode code, const char* name);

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
