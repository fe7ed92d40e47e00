#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <conio.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host.h"

namespace host {

namespace {

constexpr std::size_t DEVICE_NAME_MAX_SIZE = 4;

// Lower case of an ASCII letter, other bytes unchanged.
char fold_case(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The volume and file index that identify an open file.
bool identify(HANDLE file, BY_HANDLE_FILE_INFORMATION* identity) {
  return file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, identity) != 0;
}

}  // namespace

const char* local_file_name(const char* base_name) {
  const char* name = base_name;
  for (const char* at = base_name; *at != '\0'; ++at)
    if (*at == '\\' || *at == ':') name = at + 1;
  return name;
}

bool is_same_file(std::FILE* stream, const char* path) {
  BY_HANDLE_FILE_INFORMATION open_file;
  if (!identify(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &open_file))
    return false;

  // Opened for its attributes only, sharing everything, so that nothing is
  // locked or changed; directories need the backup-semantics flag to open.
  const HANDLE named = CreateFileA(path, FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION named_file;
  const bool identified = identify(named, &named_file);
  if (named != INVALID_HANDLE_VALUE) CloseHandle(named);
  return identified && open_file.dwVolumeSerialNumber == named_file.dwVolumeSerialNumber &&
         open_file.nFileIndexHigh == named_file.nFileIndexHigh &&
         open_file.nFileIndexLow == named_file.nFileIndexLow;
}

bool is_terminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

bool is_device_name(const char* file_name) {
  // Windows reads a device name in what comes before the first '.', with
  // trailing spaces dropped: "nul", "Con.bsp", "aux." and "prn .x" alike.
  std::size_t length = std::strcspn(file_name, ".");
  while (length > 0 && file_name[length - 1] == ' ') --length;
  if (length < 3 || length > DEVICE_NAME_MAX_SIZE) return false;
  char stem[DEVICE_NAME_MAX_SIZE + 1] = {};
  for (std::size_t i = 0; i < length; ++i) stem[i] = fold_case(file_name[i]);
  if (length == 3)
    return std::strcmp(stem, "nul") == 0 || std::strcmp(stem, "con") == 0 ||
           std::strcmp(stem, "aux") == 0 || std::strcmp(stem, "prn") == 0;
  return (std::strncmp(stem, "com", 3) == 0 || std::strncmp(stem, "lpt", 3) == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

std::int64_t file_size(std::FILE* stream) {
  const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  LARGE_INTEGER size;
  if (GetFileType(file) != FILE_TYPE_DISK || GetFileSizeEx(file, &size) == 0) return -1;
  return static_cast<std::int64_t>(size.QuadPart);
}

void guard_standard_descriptors() {}

namespace {

// Run at exit, before the C runtime closes the streams: the report is out
// on the console before the prompt, and the wait ignores keys pressed while
// the program ran.
void wait_for_key() {
  std::fflush(stdout);
  std::fflush(stderr);
  std::fputs("\nPress any key to close this window.", stdout);
  std::fflush(stdout);
  while (_kbhit()) _getch();
  _getch();
}

}  // namespace

void hold_own_console_at_exit() {
  DWORD processes[1];
  DWORD mode = 0;
  const HANDLE output = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout)));
  if (GetConsoleProcessList(processes, 1) == 1 && GetConsoleMode(output, &mode) != 0)
    std::atexit(wait_for_key);
}

}  // namespace host
