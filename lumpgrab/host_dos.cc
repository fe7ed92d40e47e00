#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "dos.h"
#include "host.h"

namespace host {

namespace {

// The file that create_new made last: lumpgrab's temporary file, which the
// runtime knows it created until it is renamed or deleted.
std::string made;

// On Ctrl-C lumpgrab deletes its temporary file, if it is still the one it
// made.
void remove_made_file() {
  if (!made.empty()) dos::remove_created_file(made.c_str());
}

}  // namespace

void on_interrupt(int status) { dos::on_interrupt(remove_made_file, status); }

// O_EXCL creates a new file only (INT 21h 5Bh).
int create_new(const std::string& path) {
  const int handle = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL);
  if (handle >= 0) made = path;
  return handle;
}

// DOS finds a driver's device under any extension and refuses to create it
// as a name that exists.
std::FILE* device_holding(const std::string& path) {
  const int existing = open(path.c_str(), O_RDONLY);
  std::FILE* const device =
      existing >= 0 && dos::is_device(existing, nullptr) ? fdopen(existing, "rb") : nullptr;
  if (!device && existing >= 0) close(existing);
  return device;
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
