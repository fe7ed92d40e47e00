#include <fcntl.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host.h"
#include "platform.h"

extern char** environ;

namespace host {

namespace {

// The shell that runs the command line when COMSPEC names no program.
constexpr char SHELL[] = "/bin/sh";

bool exists_as_spelt(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The spellings of `level` in `dir` (the current directory when empty)
// other than the exact one that exist, in byte order (platform::spellings).
// False when the directory cannot be read to its end.
bool other_spellings(const std::string& dir, const std::string& level,
                     std::vector<std::string>* names) {
  std::vector<std::string> listed;
  if (!platform::spellings(dir, level, &listed)) return false;
  for (const std::string& name : listed)
    if (name != level && exists_as_spelt(join(dir, name))) names->push_back(name);
  return true;
}

// Every spelling of `level` in `dir` that exists, in the order they are
// tried: the exact one first, then the others in byte order. False when
// `dir` cannot be read.
bool spellings_to_try(const std::string& dir, const std::string& level,
                      std::vector<std::string>* names) {
  if (exists_as_spelt(join(dir, level))) names->push_back(level);
  std::vector<std::string> others;
  if (!other_spellings(dir, level, &others)) return false;
  names->insert(names->end(), others.begin(), others.end());
  return true;
}

// The first path below `found` along which levels[next..] exist, each level
// tried in each of its spellings in turn. The exact spelling is tried
// before the directory is read, so that a directory that cannot be read
// stands in the way only of a name spelt otherwise; when it does, the
// lookup sets `unreadable` and finds nothing, as an earlier spelling might
// be among the names it could not read.
std::string resolve(const std::string& found, const std::vector<std::string>& levels,
                    std::size_t next, bool* unreadable) {
  if (next == levels.size()) return found;
  const std::string& level = levels[next];
  if (exists_as_spelt(join(found, level))) {
    const std::string path = resolve(join(found, level), levels, next + 1, unreadable);
    if (!path.empty() || *unreadable) return path;
  }
  std::vector<std::string> others;
  if (!other_spellings(found, level, &others)) {
    *unreadable = true;
    return "";
  }
  for (const std::string& name : others) {
    const std::string path = resolve(join(found, name), levels, next + 1, unreadable);
    if (!path.empty() || *unreadable) return path;
  }
  return "";
}

bool is_executable_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program `name` in `dir`, as it is spelt there: the first spelling of
// "name.exe", then of "name", that is an executable file. With none that can
// run, a "name.exe" all the same (an interpreter named by COMSPEC may know
// how to start it); empty when there is neither, and when reading `dir`
// fails and it holds no executable "name.exe" spelt so.
std::string program_in(const std::string& dir, const std::string& name) {
  // The exact spelling comes first whatever else the directory holds.
  if (is_executable_file(join(dir, name + ".exe"))) return name + ".exe";
  std::vector<std::string> with_extension;
  std::vector<std::string> bare;
  if (!spellings_to_try(dir, name + ".exe", &with_extension) || !spellings_to_try(dir, name, &bare))
    return "";
  for (const std::string& spelling : with_extension)
    if (is_executable_file(join(dir, spelling))) return spelling;
  for (const std::string& spelling : bare)
    if (is_executable_file(join(dir, spelling))) return spelling;
  return with_extension.empty() ? "" : with_extension.front();
}

// `path` as one word of a shell's command line: as it is when it holds only
// characters that no shell gives a meaning, else in double quotes, with the
// four characters that keep a meaning there escaped by a backslash, so that a
// directory name cannot change what the command does. A '=' is quoted too:
// a first word such as "a=b/lumpgrab" (a relative directory of PATH) would
// be read as an assignment.
std::string quoted_for_shell(const std::string& path) {
  const char* const PLAIN = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+,:@%";
  if (path.find_first_not_of(PLAIN) == std::string::npos) return path;
  std::string word = "\"";
  for (char c : path) {
    if (c == '$' || c == '`' || c == '"' || c == '\\') word += '\\';
    word += c;
  }
  return word + "\"";
}

// Starts `program` with two arguments and waits for it; false when it could
// not be started. The child reports a failed exec through a pipe that a
// successful exec closes: posix_spawn() may report that failure only as the
// child's status 127, and does so at once only on some C libraries (not,
// for one, under qemu-user), and status 127 is also a program's own.
bool spawn_and_wait(const char* program, const char* first, const char* second) {
  char* const argv[] = {const_cast<char*>(program), const_cast<char*>(first),
                        const_cast<char*>(second), nullptr};
  int report[2];
  if (pipe(report) != 0) return false;
  if (fcntl(report[1], F_SETFD, FD_CLOEXEC) != 0) {
    close(report[0]);
    close(report[1]);
    return false;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    execve(program, argv, environ);
    const int error = errno;
    while (write(report[1], &error, sizeof error) < 0 && errno == EINTR) {
    }
    _exit(127);
  }
  close(report[1]);
  int error = 0;
  ssize_t got = 0;
  if (child > 0)
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
  close(report[0]);
  if (child < 0) return false;
  int status;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // The pipe closed with nothing in it: the exec succeeded. A failed read
  // counts as a start too, so that the command is never run twice.
  return got <= 0;
}

// The command line that runs `program` with `arguments`, its standard
// output redirected into `output`.
std::string command_line(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& output) {
  std::string line = quoted_for_shell(program);
  for (const std::string& argument : arguments) line += " " + quoted_for_shell(argument);
  return line + " > " + quoted_for_shell(output);
}

// The directories that a shell looks a bare program name up in.
std::string search_path() {
  if (const char* path = std::getenv("PATH")) return path;
  std::string standard(confstr(_CS_PATH, nullptr, 0), '\0');
  if (standard.empty()) return "";
  confstr(_CS_PATH, standard.data(), standard.size());
  standard.pop_back();
  return standard;
}

// The file that started this process as the shell found it from `argv0`:
// the path itself when it holds a slash, else the first executable file of
// that name along PATH (an empty directory there is the current one).
std::string as_started(const char* argv0) {
  if (!argv0 || !*argv0) return "";
  const std::string given = argv0;
  if (given.find('/') != std::string::npos) return given;
  const std::string path = search_path();
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t colon = path.find(':', start);
    if (colon == std::string::npos) colon = path.size();
    const std::string dir = path.substr(start, colon - start);
    const std::string candidate = join(dir.empty() ? "." : dir, given);
    if (is_executable_file(candidate)) return candidate;
    start = colon + 1;
  }
  return given;
}

// The file that `path` leads to through any symbolic links, as
// /proc/self/exe names it, so that a link on PATH to an installed texglean
// still leads to the unpacker beside the real file; `path` itself when it
// cannot be resolved.
std::string through_links(const std::string& path) {
  char* const real = realpath(path.c_str(), nullptr);
  if (!real) return path;
  const std::string file = real;
  std::free(real);
  return file;
}

}  // namespace

void on_interrupt(int) {}

void on_out_of_memory(void (*)()) {}

std::string find_path(const std::string& path) {
  const std::vector<std::string> levels = path_levels(path);
  bool unreadable = false;
  return levels.empty() ? "" : resolve("", levels, 0, &unreadable);
}

std::string executable_path(const char* argv0) {
#ifdef __APPLE__
  std::uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::vector<char> buffer(size + 1);
  if (_NSGetExecutablePath(buffer.data(), &size) == 0) return through_links(buffer.data());
#else
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) break;  // no /proc mounted, or no such link on this system
    if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
#endif
  return through_links(as_started(argv0));
}

Program find_unpacker(const std::string& name, const std::string& exe_path) {
  // The shell looks a bare name up on the PATH only: it is given the path
  // of the one here, as MS-DOS would have found it.
  const std::string here = program_in("", name);
  if (!here.empty()) return {name, "./" + here};
  const std::size_t slash = exe_path.rfind('/');
  if (slash == std::string::npos) return {};
  const std::string dir = exe_path.substr(0, slash == 0 ? 1 : slash);
  const std::string beside = program_in(dir, name);
  if (beside.empty()) return {};
  const std::string path = join(dir, beside);
  return {path, path};
}

std::string prepare_command(const Program&, const std::string&) { return {}; }

// The shell's and the unpacker's messages went to standard error.
const char* why_not_extracted(const std::string&) { return nullptr; }

const char* run_command(const Program& program, const std::vector<std::string>& arguments,
                        const std::string& output) {
  std::fflush(nullptr);
  const char* comspec = std::getenv("COMSPEC");
  if (comspec && *comspec && is_executable_file(comspec) &&
      spawn_and_wait(comspec, "/c", command_line(program.name, arguments, output).c_str()))
    return nullptr;
  if (spawn_and_wait(SHELL, "-c", command_line(program.file, arguments, output).c_str()))
    return nullptr;
  static const std::string no_shell = std::string("The shell '") + SHELL + "' cannot be run.";
  return no_shell.c_str();
}

void remove_file(const char* path) {
  struct stat st;
  if (lstat(path, &st) == 0 && !S_ISDIR(st.st_mode)) std::remove(path);
}

}  // namespace host
