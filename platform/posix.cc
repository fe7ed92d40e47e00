// The platform layer on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

const char PATH_SEPARATORS[] = "/";

bool spellings(const std::string& dir, const std::string& name, std::vector<std::string>* names) {
  names->clear();
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return errno == ENOENT || errno == ENOTDIR || errno == EACCES;
  for (;;) {
    errno = 0;
    const dirent* e = readdir(d);
    if (!e) break;
    if (same_ignoring_case(e->d_name, name)) names->push_back(e->d_name);
  }
  const bool complete = errno == 0;
  closedir(d);
  if (!complete) names->clear();
  std::sort(names->begin(), names->end());
  return complete;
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

bool seek_to(std::FILE* stream, std::int64_t position) {
  // ftello costs no system call once the stream has been positioned.
  if (!std::feof(stream) && !std::ferror(stream) && ftello(stream) == static_cast<off_t>(position))
    return true;
  return fseeko(stream, static_cast<off_t>(position), SEEK_SET) == 0;
}

}  // namespace platform
