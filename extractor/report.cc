#include "report.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform.h"

void report_error(ErrorCode code, const char* name_given) {
  // Shown as the listing shows names, so that a name cannot send control
  // sequences to a terminal.
  const std::size_t length = std::strlen(name_given);
  std::string shown(length, '\0');
  put_name(name_given, length, platform::is_terminal(stderr), shown.data());
  const char* const name = shown.c_str();
  switch (code) {
    case ERROR_CANNOT_OPEN: std::fprintf(stderr, "Cannot open packfile '%s'!\n", name); break;
    case ERROR_NOT_PACKFILE: std::fprintf(stderr, "'%s' is not a Quake packfile!\n", name); break;
    case ERROR_NO_FILENAME: std::fputs("No filename provided!\n", stderr); break;
    case ERROR_NO_SUCH_MEMBER: std::fprintf(stderr, "File '%s' does not exist!\n", name); break;
    case ERROR_UNEXPECTED_EOF: std::fputs("Unexpected end of file!\n", stderr); break;
    case ERROR_CANNOT_WRITE: std::fprintf(stderr, "Cannot write file '%s'!\n", name); break;
    case ERROR_CANNOT_WRITE_OUTPUT: std::fputs("Cannot write to standard output!\n", stderr); break;
    case ERROR_CANNOT_READ: std::fprintf(stderr, "Cannot read packfile '%s'!\n", name); break;
  }
  // exit, not _Exit: whatever was written to open streams must reach the
  // files, a partly extracted member included.
  std::exit(EXIT_STATUS_ERROR);
}

void write_output(const char* bytes, std::size_t count) {
  if (std::fwrite(bytes, 1, count, stdout) != count) report_error(ERROR_CANNOT_WRITE_OUTPUT, "");
}

void finish_output() {
  // The error flag catches a write lost earlier that returned no error, as a
  // buffered one can.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) report_error(ERROR_CANNOT_WRITE_OUTPUT, "");
}

char* put_name(const char* name, std::size_t length, bool for_terminal, char* out) {
  if (!for_terminal) {
    std::memcpy(out, name, length);
    return out + length;
  }
  for (std::size_t i = 0; i < length; ++i) *out++ = platform::printable(name[i]);
  return out;
}
