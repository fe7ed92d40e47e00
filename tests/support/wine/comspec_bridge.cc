// Stands in for a COMSPEC that a test wrote as a shell script, when the
// program under test is a Windows one run by Wine. Wine starts a script for a
// Windows program but cannot wait for it, so this Windows program starts it
// through /bin/sh, which leaves a mark when the script has ended, waits for
// that mark and ends with the script's status. The script gets the same two
// arguments as on Linux: "/c" and the command line, from this program's
// command tail "/c <command line>".
//
// GLEANERY_SCRIPT names the script; fx::run sets it and puts this program in
// COMSPEC.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The command tail: what follows the program's own name.
std::string command_tail() {
  const char* at = GetCommandLineA();
  if (*at == '"') {
    ++at;
    while (*at && *at != '"') ++at;
    if (*at) ++at;
  } else {
    while (*at && *at != ' ' && *at != '\t') ++at;
  }
  while (*at == ' ' || *at == '\t') ++at;
  return at;
}

// One argument of a command line, quoted so that the usual rules split it
// back out unchanged.
std::string quoted(const std::string& argument) {
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, '\\');
  return out + "\"";
}

}  // namespace

int main() {
  const char* script = std::getenv("GLEANERY_SCRIPT");
  if (!script || !*script) {
    std::fputs("comspec_bridge: GLEANERY_SCRIPT is not set\n", stderr);
    return 125;
  }
  const std::string tail = command_tail();
  const std::size_t space = tail.find(' ');

  const std::string mark = std::string(script) + ".ended." + std::to_string(GetCurrentProcessId());
  SetEnvironmentVariableA("GLEANERY_MARK", mark.c_str());
  DeleteFileA(mark.c_str());
  std::string line = "/bin/sh -c " +
                     quoted("\"$0\" \"$@\"; s=$?; echo $s > \"$GLEANERY_MARK.tmp\" && "
                            "mv \"$GLEANERY_MARK.tmp\" \"$GLEANERY_MARK\"") +
                     " " + quoted(script) + " " + quoted(tail.substr(0, space));
  if (space != std::string::npos) line += " " + quoted(tail.substr(space + 1));

  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA("/bin/sh", line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "comspec_bridge: cannot start /bin/sh (error %lu)\n", GetLastError());
    return 125;
  }
  for (int waited = 0; GetFileAttributesA(mark.c_str()) == INVALID_FILE_ATTRIBUTES; waited += 5) {
    if (waited > 60000) {
      std::fputs("comspec_bridge: the script did not end within a minute\n", stderr);
      return 124;
    }
    Sleep(5);
  }
  int status = 0;
  if (std::FILE* f = std::fopen(mark.c_str(), "r")) {
    if (std::fscanf(f, "%d", &status) != 1) status = 125;
    std::fclose(f);
  }
  DeleteFileA(mark.c_str());
  return status;
}
