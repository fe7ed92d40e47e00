// The platform layer on MS-DOS, over the DOS runtime's calls (dos/dos.h).
#include <cstdio>
#include <cstring>

#include "dos.h"
#include "platform.h"

namespace platform {

namespace {

// The names that DOS reserves for devices, in lower case; '#' stands for a
// port's number, 1 to 9. CLOCK$ is the device of DOS's clock.
const char* const DEVICE_NAMES[] = {"nul", "con", "aux", "prn", "com#", "lpt#", "clock$"};

// True when the `length` bytes of `stem` are the device name `device` in any
// letter case.
bool names_device(const char* stem, std::size_t length, const char* device) {
  std::size_t i = 0;
  for (; i < length && device[i] != '\0'; ++i) {
    const char c = fold_case(stem[i]);
    if (device[i] == '#' ? c < '1' || c > '9' : c != device[i]) return false;
  }
  return i == length && device[i] == '\0';
}

// The characters besides ASCII letters and digits that DOS keeps in a name
// as they are written.
constexpr char NAME_PUNCTUATION[] = "!#$%&'()-@^_`{}~";

bool keeps_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         (c != '\0' && std::strchr(NAME_PUNCTUATION, c) != nullptr);
}

// True when the `length` bytes at `part` are 1 to `most` characters that
// DOS keeps.
bool is_name_part(const char* part, std::size_t length, std::size_t most) {
  if (length == 0 || length > most) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (!keeps_character(part[i])) return false;
  return true;
}

}  // namespace

// The runtime's start-up has opened NUL on any standard handle left closed.
void guard_standard_descriptors() {}

void hold_own_console_at_exit() {}

const char PATH_SEPARATORS[] = "/\\:";

// The file system finds every spelling of a name itself.
bool spellings(const std::string&, const std::string&, std::vector<std::string>* names) {
  names->clear();
  return true;
}

bool is_same_file(std::FILE* stream, const char* path) {
  char named[dos::TRUE_NAME_SIZE];
  const char* open_name = dos::handle_true_name(fileno(stream));
  return open_name[0] != '\0' && dos::attributes(path) >= 0 && dos::true_name(path, named) &&
         std::strcmp(open_name, named) == 0;
}

bool is_device_name(const char* name) {
  std::size_t length = std::strcspn(name, ".");
  while (length > 0 && name[length - 1] == ' ') --length;
  for (const char* device : DEVICE_NAMES)
    if (names_device(name, length, device)) return true;
  return false;
}

// DOS fits every name it is handed into 8.3 form, cutting or rejecting
// what does not fit: only a name already in that form is kept as written.
bool is_alias(const char* path) {
  const char* level = last_level(path);
  if (std::strcmp(level, ".") == 0 || std::strcmp(level, "..") == 0) return false;
  const std::size_t base = std::strcspn(level, ".");
  if (!is_name_part(level, base, 8)) return true;
  if (level[base] == '\0') return false;
  const char* extension = level + base + 1;
  return !is_name_part(extension, std::strlen(extension), 3);
}

bool is_device(std::FILE* stream) { return dos::is_device(fileno(stream), nullptr); }

bool seek_to(std::FILE* stream, std::int64_t position) {
  return position >= 0 && position <= 0x7FFFFFFF &&
         std::fseek(stream, static_cast<long>(position), SEEK_SET) == 0;
}

}  // namespace platform
