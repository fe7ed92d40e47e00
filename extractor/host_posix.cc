#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "host.h"

namespace host {

const char* local_file_name(const char* base_name) { return base_name; }

bool is_same_file(std::FILE* stream, const char* path) {
  struct stat open_file;
  struct stat named_file;
  if (fstat(fileno(stream), &open_file) != 0 || stat(path, &named_file) != 0) return false;
  return open_file.st_dev == named_file.st_dev && open_file.st_ino == named_file.st_ino;
}

bool is_terminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

std::int64_t file_size(std::FILE* stream) {
  struct stat st;
  if (fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

std::int64_t copy_inside_system(std::FILE* from, std::int64_t from_position, std::FILE* to,
                                std::int64_t count) {
#if defined(__linux__)
  // The copy the kernel makes between two files, as cat does.
  off_t offset = static_cast<off_t>(from_position);
  std::int64_t copied = 0;
  while (copied < count) {
    const ssize_t n = copy_file_range(fileno(from), &offset, fileno(to), nullptr,
                                      static_cast<std::size_t>(count - copied), 0);
    if (n <= 0) break;
    copied += n;
  }
  return copied;
#else
  (void)from, (void)from_position, (void)to, (void)count;
  return 0;
#endif
}

}  // namespace host
