#include <cstdio>

#include "dos.h"
#include "host.h"
#include "platform.h"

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
bool other_case(const std::string&, std::string* found) {
  found->clear();
  return true;
}

// A '\' is refused rather than read as '/': the member's name in the pack
// has '/' wherever it has levels, so a '\' in it is a character of the name,
// which DOS would read as a separator all the same.
std::string path_refusal(const std::string& path) {
  if (path.find('\\') != std::string::npos) return "a member's path separates its levels with '/'";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    const std::string level = path.substr(start, slash - start);
    if (platform::is_device_name(level.c_str())) return "'" + level + "' names a device";
    start = slash + 1;
  }
  return "";
}

std::string temporary_path(const std::string& path) {
  const std::size_t level = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
  const std::size_t dot = path.find('.', level);
  temporary = path.substr(0, dot) + ".$$$";
  return temporary;
}

// The file system finds a directory by any letter case of its name.
bool existing_directory(const std::string&, const std::string&, std::string* found) {
  found->clear();
  return true;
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

}  // namespace host
