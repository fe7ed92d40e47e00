#include <cstdio>
#include <cstring>

#include "dos.h"
#include "host.h"
#include "names.h"

namespace host {

namespace {

// The temporary file named last, which lumpgrab may be writing.
std::string temporary;

// On Ctrl-C lumpgrab deletes its temporary file, if it made it, and ends
// with its failure status.
void remove_temporary() {
  if (!temporary.empty()) dos::remove_created_file(temporary.c_str());
}

const bool registered = (dos::on_interrupt(remove_temporary, 1), true);

}  // namespace

// DOS file names ignore letter case: the exact open has found any match.
std::string other_case(const std::string&) { return ""; }

std::string temporary_path(const std::string& path) {
  const std::size_t level = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
  const std::size_t dot = path.find('.', level);
  temporary = path.substr(0, dot) + ".$$$";
  return temporary;
}

bool is_device_name(const std::string& level) {
  // DOS reads a device name in what comes before the first '.', with
  // trailing spaces dropped: "nul", "Con.bsp", "aux." and "prn .x" alike.
  // CLOCK$ is the device of DOS's clock.
  std::string stem = level.substr(0, level.find('.'));
  stem.erase(stem.find_last_not_of(' ') + 1);
  for (const char* device : {"nul", "con", "aux", "prn", "clock$"})
    if (same_ignoring_case(stem, device)) return true;
  return stem.size() == 4 && (same_ignoring_case(stem.substr(0, 3), "com") ||
                              same_ignoring_case(stem.substr(0, 3), "lpt")) &&
         stem[3] >= '1' && stem[3] <= '9';
}

// The file system finds a directory by any letter case of its name.
std::string existing_directory(const std::string&, const std::string&) { return ""; }

// DOS knows a file by its name only: the fully qualified path that the open
// file was resolved to, against the one `path` resolves to.
bool is_same_file(std::FILE* stream, const std::string& path) {
  char named[dos::TRUE_NAME_SIZE];
  const char* open_name = dos::handle_true_name(fileno(stream));
  return open_name[0] != '\0' && dos::attributes(path.c_str()) >= 0 &&
         dos::true_name(path.c_str(), named) && std::strcmp(open_name, named) == 0;
}

std::int64_t file_size(std::FILE* stream) {
  const long here = std::ftell(stream);
  if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(stream);
  if (std::fseek(stream, here, SEEK_SET) != 0) return -1;
  return size;
}

bool make_directory(const std::string& path, bool* created) {
  *created = false;
  if (dos::make_directory(path.c_str())) {
    *created = true;
    return true;
  }
  const int attributes = dos::attributes(path.c_str());
  return attributes >= 0 && (attributes & dos::ATTRIBUTE_DIRECTORY) != 0;
}

bool remove_directory(const std::string& path) { return dos::remove_directory(path.c_str()); }

// DOS renames only onto a free name: the old file goes first.
bool replace_file(const std::string& from, const std::string& to) {
  const int attributes = dos::attributes(to.c_str());
  if (attributes >= 0 && ((attributes & dos::ATTRIBUTE_DIRECTORY) || std::remove(to.c_str()) != 0))
    return false;
  return std::rename(from.c_str(), to.c_str()) == 0;
}

// The runtime's start-up has opened NUL on any standard handle left closed.
void guard_standard_descriptors() {}

}  // namespace host
