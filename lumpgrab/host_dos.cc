#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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

std::string temporary_path(const std::string& path, int attempt) {
  if (attempt < 0 || attempt >= TEMPORARY_ATTEMPTS) return "";
  const std::size_t level = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
  const std::size_t dot = path.find('.', level);
  std::string extension = ".$$$";
  if (attempt > 0) {
    extension[2] = static_cast<char>('0' + attempt / 10);
    extension[3] = static_cast<char>('0' + attempt % 10);
  }
  temporary = path.substr(0, dot) + extension;
  return temporary;
}

// O_EXCL creates a new file only (INT 21h 5Bh). DOS finds a driver's device
// under any extension and refuses to create it as a name that exists: the
// device is then opened, for reading, so that the caller tells it by
// platform::is_device as it does a device that a name opened.
std::FILE* create_new_file(const std::string& path) {
  const int handle = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL);
  if (handle < 0 && errno == EEXIST) {
    const int existing = open(path.c_str(), O_RDONLY);
    std::FILE* const device =
        existing >= 0 && dos::is_device(existing, nullptr) ? fdopen(existing, "rb") : nullptr;
    if (!device && existing >= 0) close(existing);
    errno = EEXIST;
    return device;
  }
  if (handle < 0) return nullptr;
  std::FILE* const stream = fdopen(handle, "wb");
  if (!stream) {
    close(handle);
    unlink(path.c_str());
  }
  return stream;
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
