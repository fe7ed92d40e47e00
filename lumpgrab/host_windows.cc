/*
 * Implements the host functions on the Windows C runtime and the ANSI Win32 file calls.
 */
#include <windows.h>

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <string>

#include "host.h"

namespace host {

void on_interrupt(int) {}

// Without _O_BINARY each newline byte written would become two bytes.
int create_new(const std::string& path) {
  return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

std::FILE* device_holding(const std::string&) { return nullptr; }

bool is_directory(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // The invalid value has all bits set, so the directory bit alone would accept a missing path.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool make_directory(const std::string& path, bool* created) {
  *created = false;
  if (_mkdir(path.c_str()) == 0) {
    *created = true;
    return true;
  }
  // A directory that already exists counts as success, with `created` left false.
  return is_directory(path);
}

bool remove_directory(const std::string& path) { return _rmdir(path.c_str()) == 0; }

// rename() will not replace an existing file on Windows.
bool replace_file(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace host
