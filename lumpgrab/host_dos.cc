#include <cstdio>

#include "dos.h"
#include "host.h"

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

std::string temporary_path(const std::string& path) {
  const std::size_t level = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
  const std::size_t dot = path.find('.', level);
  temporary = path.substr(0, dot) + ".$$$";
  return temporary;
}

bool is_directory(const std::string& path) {
  const int attributes = dos::attributes(path.c_str());
  return attributes >= 0 && (attributes & dos::ATTRIBUTE_DIRECTORY) != 0;
}

bool make_directory(const std::string& path, bool* created) {
  *created = false;
  if (dos::make_directory(path.c_str())) {
    *created = true;
    return true;
  }
  return is_directory(path);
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
