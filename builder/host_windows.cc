// The builder's host layer on Windows. The file system itself ignores letter
// case and accepts '/' between directory levels, so names are tested and
// opened as they are given; only the names handed on to other programs are
// spelt as they stand on disk.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <conio.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host.h"

namespace host {

namespace {

bool present(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// `wide` in the code page that the C runtime's file functions take, or empty
// when a character has no place in it.
std::string in_ansi_code_page(const std::wstring& wide) {
  if (wide.empty()) return "";
  BOOL lossy = FALSE;
  const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(),
                                       static_cast<int>(wide.size()), nullptr, 0, nullptr, &lossy);
  if (size <= 0 || lossy) return "";
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), static_cast<int>(wide.size()),
                      narrow.data(), size, nullptr, nullptr);
  return narrow;
}

std::wstring module_file_name() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return L"";
    if (n < buffer.size()) return std::wstring(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

std::wstring short_path_name(const std::wstring& path) {
  const DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
  if (size == 0) return L"";
  std::vector<wchar_t> buffer(size);
  const DWORD n = GetShortPathNameW(path.c_str(), buffer.data(), size);
  return n == 0 || n >= size ? L"" : std::wstring(buffer.data(), n);
}

// Starts `comspec` with the command tail "/c" and the command line, as the C
// runtime's own `system` passes it, and waits for it; false when it could not
// be started.
bool run_interpreter(const char* comspec, const std::string& command_line) {
  std::string tail = std::string("\"") + comspec + "\" /c " + command_line;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(comspec, tail.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process))
    return false;
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return true;
}

// cmd.exe keeps the quotes around a /c line's first word only when none of
// &<>()@^| stands between them; otherwise it drops the line's first and last
// quote, which would cut a quoted program path apart. An extra pair of quotes
// around the whole line is then what it drops.
std::string as_cmd_reads_it(const std::string& command_line) {
  if (command_line.empty() || command_line[0] != '"') return command_line;
  const std::size_t closing = command_line.find('"', 1);
  if (closing == std::string::npos || command_line.find_first_of("&<>()@^|", 1) > closing)
    return command_line;
  return "\"" + command_line + "\"";
}

}  // namespace

std::string find_path(const std::string& path) {
  // Each level as the directory spells it; the lookup itself ignores case.
  std::string found;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    const std::string level = path.substr(start, slash - start);
    start = slash + 1;
    if (level.empty() || level == ".") continue;
    if (level.find_first_of("*?") != std::string::npos) return "";  // no patterns
    const std::string asked = found.empty() ? level : found + "/" + level;
    WIN32_FIND_DATAA entry;
    const HANDLE search = FindFirstFileA(asked.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return "";
    FindClose(search);
    found = found.empty() ? entry.cFileName : found + "/" + entry.cFileName;
  }
  return present(found.c_str()) ? found : "";
}

std::string executable_path(const char* argv0) {
  const std::wstring wide = module_file_name();
  // A name that the code page cannot spell is reached through its short
  // (8.3) form, which can.
  std::string path = in_ansi_code_page(wide);
  if (path.empty() && !wide.empty()) path = in_ansi_code_page(short_path_name(wide));
  if (!path.empty()) return path;
  return argv0 ? argv0 : "";
}

void guard_standard_descriptors() {
  // Nothing to do: the C runtime gives a program started without standard
  // handles streams that lead nowhere, and files opened later never take
  // their descriptors.
}

std::string find_unpacker(const std::string& name, const std::string& exe_path) {
  const std::string program = name + ".exe";
  if (present(program.c_str())) return name;
  const std::size_t separator = exe_path.find_last_of("\\/");
  if (separator == std::string::npos) return "";
  const std::string dir = exe_path.substr(0, separator + 1);
  WIN32_FIND_DATAA entry;
  const HANDLE search = FindFirstFileA((dir + program).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return "";
  FindClose(search);
  // In double quotes where a space or a character that cmd.exe gives a
  // meaning would split the command line or change what it does.
  const std::string path = dir + entry.cFileName;
  return path.find_first_of(" &()[]{}^=;!'+,`~") == std::string::npos ? path
                                                                       : "\"" + path + "\"";
}

void run_command(const std::string& command_line) {
  std::fflush(nullptr);
  const std::string line = as_cmd_reads_it(command_line);
  const char* comspec = std::getenv("COMSPEC");
  if (comspec && *comspec && present(comspec) && run_interpreter(comspec, line)) return;
  // A COMSPEC that names no program that starts would leave some C runtimes
  // without an interpreter; without one, `system` starts cmd.exe.
  if (comspec) {
    _putenv("COMSPEC=");
    SetEnvironmentVariableA("COMSPEC", nullptr);
  }
  std::system(line.c_str());
}

void remove_file(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    std::remove(path);
}

std::int64_t file_size(std::FILE* stream) {
  struct _stat64 st;
  if (_fstat64(_fileno(stream), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return -1;
  return st.st_size;
}

bool is_terminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

bool seek_to(std::FILE* stream, std::int64_t position) {
  return _fseeki64(stream, position, SEEK_SET) == 0;
}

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
