// The platform layer's calls that POSIX systems and the DOS runtime answer
// alike, through isatty() and fstat(): on DOS the runtime asks DOS whether
// a handle is the console, and what kind of file it is.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform.h"

namespace platform {

bool is_terminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

std::int64_t file_size(std::FILE* stream) {
  struct stat st;
  if (fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

}  // namespace platform
