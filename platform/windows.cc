// The platform layer on Windows.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <conio.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform.h"

namespace platform {

namespace {

HANDLE handle_of(std::FILE* stream) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

// Run at exit, before the C runtime closes the streams: the report is out
// on the console before the prompt, and the wait ignores keys pressed while
// the program ran. The key ends the prompt's line, so that whatever the
// console shows next (a shell's prompt, where the console stays) starts a
// line of its own.
void wait_for_key() {
  std::fflush(stdout);
  std::fflush(stderr);
  std::fputs("\nPress any key to close this window.", stdout);
  std::fflush(stdout);
  while (_kbhit()) _getch();
  _getch();
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

// The volume and file index that identify an open file.
bool identify(HANDLE file, BY_HANDLE_FILE_INFORMATION* identity) {
  return file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, identity) != 0;
}

// The longest device name, "conout$".
constexpr int DEVICE_NAME_MAX_SIZE = 7;

// The names that Windows reserves for devices, in lower case; '#' stands
// for a port's number: a digit, or a superscript one, two or three.
const wchar_t* const DEVICE_NAMES[] = {L"nul",  L"con",    L"aux",     L"prn",   L"com#",
                                       L"lpt#", L"conin$", L"conout$", L"clock$"};

bool is_port_number(wchar_t c) {
  return (c >= L'0' && c <= L'9') || c == L'\u00B9' || c == L'\u00B2' || c == L'\u00B3';
}

// True when the `length` characters of `stem` are the device name `device`
// in any letter case.
bool names_device(const wchar_t* stem, int length, const wchar_t* device) {
  int i = 0;
  for (; i < length && device[i] != L'\0'; ++i) {
    const wchar_t c = fold_case(stem[i]);
    if (device[i] == L'#' ? !is_port_number(c) : c != device[i]) return false;
  }
  return i == length && device[i] == L'\0';
}

// `text` in the ANSI code page, as the file functions read names, in UTF-16;
// empty when it cannot be converted.
std::wstring wide(const char* text) {
  const int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (size <= 1) return L"";
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], size);
  out.resize(static_cast<std::size_t>(size - 1));
  return out;
}

// True when `a` and `b` are the same name ignoring letter case as the file
// systems ignore it: each character in upper case by the system's own
// table, with no language's rules, then compared as numbers. False when a
// name cannot be mapped, so that a doubt counts as another name.
bool same_name_ignoring_case(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  const int length = static_cast<int>(a.size());
  std::wstring upper_a(a.size(), L'\0');
  std::wstring upper_b(b.size(), L'\0');
  return LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, a.c_str(), length, &upper_a[0], length) ==
             length &&
         LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, b.c_str(), length, &upper_b[0], length) ==
             length &&
         upper_a == upper_b;
}

}  // namespace

void guard_standard_descriptors() {}

void hold_own_console_at_exit() {
  DWORD processes[1];
  DWORD mode = 0;
  if (GetConsoleProcessList(processes, 1) == 1 && GetConsoleMode(handle_of(stdout), &mode) != 0)
    std::atexit(wait_for_key);
}

bool is_terminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

const char PATH_SEPARATORS[] = "/\\:";

// The file system finds every spelling of a name itself.
bool spellings(const std::string&, const std::string&, std::vector<std::string>* names) {
  names->clear();
  return true;
}

std::int64_t file_size(std::FILE* stream) {
  const HANDLE file = handle_of(stream);
  LARGE_INTEGER size;
  if (GetFileType(file) != FILE_TYPE_DISK || GetFileSizeEx(file, &size) == 0) return -1;
  return static_cast<std::int64_t>(size.QuadPart);
}

bool is_same_file(std::FILE* stream, const char* path) {
  BY_HANDLE_FILE_INFORMATION open_file;
  if (!identify(handle_of(stream), &open_file)) return false;

  // Opened for its attributes only, sharing everything, so that nothing is
  // locked or changed; a directory needs the backup-semantics flag to open.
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

bool is_device_name(const char* name) {
  std::size_t length = std::strcspn(name, ".");
  while (length > 0 && name[length - 1] == ' ') --length;
  // Read as the file functions read it, in the ANSI code page, where the
  // superscript digits of "COM\u00B9" have their place. A stem too long for
  // the buffer is longer than any device name.
  wchar_t stem[DEVICE_NAME_MAX_SIZE];
  const int stem_length =
      length == 0 ? 0
                  : MultiByteToWideChar(CP_ACP, 0, name, static_cast<int>(length), stem,
                                        DEVICE_NAME_MAX_SIZE);
  for (const wchar_t* device : DEVICE_NAMES)
    if (stem_length > 0 && names_device(stem, stem_length, device)) return true;
  return false;
}

// The directory entry that the path reaches holds the file's own long name;
// a short name or a name that Windows trims leads to an entry of another
// name. FindFirstFileW would read '*' and '?' as wildcards, and such a name
// reaches no file of its own anyway: it cannot be created.
bool is_alias(const char* path) {
  const char* level = last_level(path);
  if (*level == '\0' || std::strcmp(level, ".") == 0 || std::strcmp(level, "..") == 0 ||
      std::strpbrk(level, "*?") != nullptr)
    return false;
  const std::wstring wide_path = wide(path);
  const std::wstring wide_level = wide(level);
  if (wide_path.empty() || wide_level.empty()) return false;
  WIN32_FIND_DATAW entry;
  const HANDLE found = FindFirstFileW(wide_path.c_str(), &entry);
  if (found == INVALID_HANDLE_VALUE) return false;
  FindClose(found);
  return !same_name_ignoring_case(entry.cFileName, wide_level);
}

bool is_device(std::FILE*) { return false; }

bool seek_to(std::FILE* stream, std::int64_t position) {
  return _fseeki64(stream, position, SEEK_SET) == 0;
}

}  // namespace platform
