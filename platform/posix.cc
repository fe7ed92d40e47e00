// The platform layer on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform.h"

namespace platform {

void guard_standard_descriptors() {
  // open() takes the lowest free number, and the lower ones are open by
  // then, so each opens on the descriptor it fills.
  for (int descriptor = 0; descriptor <= 2; ++descriptor)
    if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF) open("/dev/null", O_RDWR);
}

void hold_own_console_at_exit() {}

bool is_terminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

std::int64_t file_size(std::FILE* stream) {
  struct stat st;
  if (fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

// A file is known by its device and inode, whatever the path to it.
bool is_same_file(std::FILE* stream, const char* path) {
  struct stat open_file;
  struct stat named_file;
  if (fstat(fileno(stream), &open_file) != 0 || stat(path, &named_file) != 0) return false;
  return open_file.st_dev == named_file.st_dev && open_file.st_ino == named_file.st_ino;
}

bool is_device_name(const char*) { return false; }

bool is_alias(const char*) { return false; }

bool is_device(std::FILE*) { return false; }

}  // namespace platform
