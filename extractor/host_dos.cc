#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "dos.h"
#include "host.h"

namespace host {

namespace {

constexpr std::size_t DEVICE_NAME_MAX_SIZE = 6;

char fold_case(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// DOS reads '\' and a drive prefix in a file name as a path.
const char* local_file_name(const char* base_name) {
  const char* name = base_name;
  for (const char* at = base_name; *at != '\0'; ++at)
    if (*at == '\\' || *at == ':') name = at + 1;
  return name;
}

// DOS has no file identity but the name: the fully qualified path that the
// open file was resolved to, against the one `path` resolves to.
bool is_same_file(std::FILE* stream, const char* path) {
  char named[dos::TRUE_NAME_SIZE];
  const char* open_name = dos::handle_true_name(fileno(stream));
  return open_name[0] != '\0' && dos::attributes(path) >= 0 && dos::true_name(path, named) &&
         std::strcmp(open_name, named) == 0;
}

// The console, not any device: NUL takes bytes as they are.
bool is_terminal(std::FILE* stream) {
  bool console = false;
  dos::is_device(fileno(stream), &console);
  return console;
}

bool is_device_name(const char* file_name) {
  // DOS reads a device name in what comes before the first '.', with
  // trailing spaces dropped: "nul", "Con.bsp", "aux." and "prn .x" alike.
  // CLOCK$ is the device of DOS's clock.
  std::size_t length = std::strcspn(file_name, ".");
  while (length > 0 && file_name[length - 1] == ' ') --length;
  if (length < 3 || length > DEVICE_NAME_MAX_SIZE) return false;
  char stem[DEVICE_NAME_MAX_SIZE + 1] = {};
  for (std::size_t i = 0; i < length; ++i) stem[i] = fold_case(file_name[i]);
  if (length == 3)
    return std::strcmp(stem, "nul") == 0 || std::strcmp(stem, "con") == 0 ||
           std::strcmp(stem, "aux") == 0 || std::strcmp(stem, "prn") == 0;
  if (length == 6) return std::strcmp(stem, "clock$") == 0;
  return length == 4 && (std::strncmp(stem, "com", 3) == 0 || std::strncmp(stem, "lpt", 3) == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

std::int64_t file_size(std::FILE* stream) {
  struct stat st;
  if (fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

// DOS has no pipes: a file seeks, a device (CON, NUL) does not.
bool can_seek(std::FILE* stream) { return !dos::is_device(fileno(stream), nullptr); }

// The runtime's start-up has opened NUL on any standard handle left closed.
void guard_standard_descriptors() {}

// A DOS program's console is the one it was started from: nothing to keep.
void hold_own_console_at_exit() {}

}  // namespace host
