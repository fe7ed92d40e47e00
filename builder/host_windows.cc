// The builder's host layer on Windows. The file system itself ignores letter
// case and accepts '/' between directory levels, so names are tested and
// opened as they are given; only the names handed on to other programs are
// spelt as they stand on disk.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host.h"

namespace host {

namespace {

bool exists_as_spelt(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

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

// The command line that runs `program` with `arguments`, its standard
// output redirected into `output`, as cmd.exe must read it. A word is put in
// double quotes where it holds a space or a character that cmd.exe acts on.
// cmd.exe reads the text after "/c" by this rule (cmd /?): the quotes stay
// as they are only when there are exactly two, with whitespace and none of
// &<>()@^| between them, around the name of an executable file; otherwise,
// when the text starts with a quote, that quote and the last one are
// removed. A line that starts with a quote is therefore wrapped in one more
// pair, which is what cmd.exe removes, whatever the rest of it holds.
std::string command_line(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& output) {
  std::string line;
  auto add_word = [&line](const std::string& word) {
    if (!line.empty()) line += ' ';
    const bool plain = word.find_first_of(" &()[]{}^=;!'+,`~") == std::string::npos;
    line += plain ? word : "\"" + word + "\"";
  };
  add_word(program);
  for (const std::string& argument : arguments) add_word(argument);
  line += " >";
  add_word(output);
  return line[0] == '"' ? "\"" + line + "\"" : line;
}

}  // namespace

void on_interrupt(int) {}

void on_out_of_memory(void (*)()) {}

std::string find_path(const std::string& path) {
  // Each level as the directory spells it; the lookup itself ignores case.
  std::string found;
  for (const std::string& level : path_levels(path)) {
    if (level.find_first_of("*?") != std::string::npos) return "";  // no patterns
    const std::string asked = found.empty() ? level : found + "/" + level;
    WIN32_FIND_DATAA entry;
    const HANDLE search = FindFirstFileA(asked.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return "";
    FindClose(search);
    found = found.empty() ? entry.cFileName : found + "/" + entry.cFileName;
  }
  return exists_as_spelt(found.c_str()) ? found : "";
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

Program find_unpacker(const std::string& name, const std::string& exe_path) {
  const std::string program = name + ".exe";
  if (exists_as_spelt(program.c_str())) return {name, name};
  const std::size_t separator = exe_path.find_last_of("\\/");
  if (separator == std::string::npos) return {};
  const std::string dir = exe_path.substr(0, separator + 1);
  WIN32_FIND_DATAA entry;
  const HANDLE search = FindFirstFileA((dir + program).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return {};
  FindClose(search);
  // cmd.exe puts a variable's value in place of %NAME%, quoted or not: a
  // path with two '%' may not be the program's path once cmd.exe has read
  // it. A single '%' stays as it is.
  const std::string path = dir + entry.cFileName;
  const std::size_t percent = path.find('%');
  if (percent != std::string::npos && path.find('%', percent + 1) != std::string::npos) return {};
  return {path, path};
}

std::string prepare_command(const Program&, const std::string&) { return {}; }

// The shell's and the unpacker's messages went to standard error.
const char* why_not_extracted(const std::string&) { return nullptr; }

const char* run_command(const Program& program, const std::vector<std::string>& arguments,
                        const std::string& output) {
  std::fflush(nullptr);
  const std::string line = command_line(program.name, arguments, output);
  const char* comspec = std::getenv("COMSPEC");
  if (comspec && *comspec && exists_as_spelt(comspec) && run_interpreter(comspec, line))
    return nullptr;
  // A COMSPEC that names no program that starts would leave some C runtimes
  // without an interpreter; without one, `system` starts cmd.exe.
  if (comspec) {
    _putenv("COMSPEC=");
    SetEnvironmentVariableA("COMSPEC", nullptr);
  }
  std::system(line.c_str());
  return nullptr;
}

void remove_file(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    std::remove(path);
}

}  // namespace host
