/*
 * Implements the host functions directly on POSIX file calls, with nothing to do for interrupts or
 * device names.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "host.h"

namespace host {

void on_interrupt(int) {}

// O_EXCL makes an existing name fail with EEXIST instead of being opened; the umask narrows 0666.
int create_new(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
}

std::FILE* device_holding(const std::string&) { return nullptr; }

bool is_directory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool make_directory(const std::string& path, bool* created) {
  *created = false;
  if (mkdir(path.c_str(), 0777) == 0) {
    *created = true;
    return true;
  }
  // EEXIST also comes back for a plain file, so the directory check decides.
  return errno == EEXIST && is_directory(path);
}

bool remove_directory(const std::string& path) { return rmdir(path.c_str()) == 0; }

bool replace_file(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace host
