#include <windows.h>

#include <direct.h>
#include <io.h>

#include "host.h"
#include "names.h"

namespace host {

// Windows file names ignore letter case: the exact open has found any match.
std::string other_case(const std::string&) { return ""; }

std::string temporary_path(const std::string& path) { return path + ".lumpgrab-part"; }

bool is_device_name(const std::string& level) {
  // Windows reads a device name in what comes before the first '.', with
  // trailing spaces dropped: "nul", "Con.bsp", "aux." and "prn .x" alike.
  std::string stem = level.substr(0, level.find('.'));
  stem.erase(stem.find_last_not_of(' ') + 1);
  for (const char* device : {"nul", "con", "aux", "prn"})
    if (same_ignoring_case(stem, device)) return true;
  return stem.size() == 4 && (same_ignoring_case(stem.substr(0, 3), "com") ||
                              same_ignoring_case(stem.substr(0, 3), "lpt")) &&
         stem[3] >= '1' && stem[3] <= '9';
}

// The file system finds a directory by any letter case of its name.
std::string existing_directory(const std::string&, const std::string&) { return ""; }

std::int64_t file_size(std::FILE* stream) {
  return static_cast<std::int64_t>(_filelengthi64(_fileno(stream)));
}

bool make_directory(const std::string& path, bool* created) {
  *created = false;
  if (_mkdir(path.c_str()) == 0) {
    *created = true;
    return true;
  }
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool remove_directory(const std::string& path) { return _rmdir(path.c_str()) == 0; }

// rename() will not replace an existing file on Windows.
bool replace_file(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

void guard_standard_descriptors() {}

}  // namespace host
