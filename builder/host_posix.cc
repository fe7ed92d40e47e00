#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host.h"

extern char** environ;

namespace host {

namespace {

bool same_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool present(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The names in `dir` (the current directory when empty) that equal `level`
// ignoring case but not exactly, in byte order, so that the choice is stable.
std::vector<std::string> other_spellings(const std::string& dir, const std::string& level) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.empty() ? "." : dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name != level && same_ignoring_case(e->d_name, level)) names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every spelling of `level` in `dir` that exists, in the order they are
// tried: the exact one first, then the others in byte order.
std::vector<std::string> spellings(const std::string& dir, const std::string& level) {
  std::vector<std::string> names;
  if (present(join(dir, level))) names.push_back(level);
  for (const std::string& name : other_spellings(dir, level))
    if (present(join(dir, name))) names.push_back(name);
  return names;
}

// Finds levels[next..] below `found`, trying each spelling of a level in turn
// until one leads to an existing file. The exact spelling is tried before the
// directory is read for the others, which most lookups then never need.
std::string resolve(const std::string& found, const std::vector<std::string>& levels,
                    std::size_t next) {
  if (next == levels.size()) return present(found) ? found : "";
  const std::string& level = levels[next];
  const std::string exact = join(found, level);
  if (present(exact)) {
    const std::string path = resolve(exact, levels, next + 1);
    if (!path.empty()) return path;
  }
  for (const std::string& name : other_spellings(found, level)) {
    const std::string path = resolve(join(found, name), levels, next + 1);
    if (!path.empty()) return path;
  }
  return "";
}

bool is_executable_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program `name` in `dir`, as it is spelt there: "name.exe" in any letter
// case, else the first spelling of "name" that is an executable file; empty
// when there is neither.
std::string program_in(const std::string& dir, const std::string& name) {
  const std::vector<std::string> with_extension = spellings(dir, name + ".exe");
  if (!with_extension.empty()) return with_extension.front();
  for (const std::string& bare : spellings(dir, name))
    if (is_executable_file(join(dir, bare))) return bare;
  return "";
}

// `path` as one word of a shell's command line: as it is when it holds only
// characters that no shell gives a meaning, else in double quotes, with the
// four characters that keep a meaning there escaped by a backslash, so that a
// directory name cannot change what the command does.
std::string quoted_for_shell(const std::string& path) {
  const char* const PLAIN = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+,:@%=";
  if (path.find_first_not_of(PLAIN) == std::string::npos) return path;
  std::string word = "\"";
  for (char c : path) {
    if (c == '$' || c == '`' || c == '"' || c == '\\') word += '\\';
    word += c;
  }
  return word + "\"";
}

// Starts `program` with two arguments and waits for it; false when it could
// not be started.
bool spawn_and_wait(const char* program, const char* first, const char* second) {
  char* const argv[] = {const_cast<char*>(program), const_cast<char*>(first),
                        const_cast<char*>(second), nullptr};
  pid_t child;
  if (posix_spawn(&child, program, nullptr, nullptr, argv, environ) != 0) return false;
  int status;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace

std::string find_path(const std::string& path) {
  std::vector<std::string> levels;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    const std::string level = path.substr(start, slash - start);
    start = slash + 1;
    if (!level.empty() && level != ".") levels.push_back(level);
  }
  if (levels.empty()) return "";
  return resolve("", levels, 0);
}

std::string executable_path(const char* argv0) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return argv0 ? argv0 : "";
    if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

void guard_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open takes the lowest free descriptor, which is this one when the lower
    // ones are open; dup2 makes sure of it.
    const int null_device = open("/dev/null", O_RDWR);
    if (null_device >= 0 && null_device != fd) {
      dup2(null_device, fd);
      close(null_device);
    }
  }
}

std::string find_unpacker(const std::string& name, const std::string& exe_path) {
  if (!program_in("", name).empty()) return name;
  const std::size_t slash = exe_path.rfind('/');
  if (slash == std::string::npos) return "";
  const std::string dir = exe_path.substr(0, slash == 0 ? 1 : slash);
  const std::string beside = program_in(dir, name);
  if (beside.empty()) return "";
  return quoted_for_shell(join(dir, beside));
}

void run_command(const std::string& command_line) {
  std::fflush(nullptr);
  const char* comspec = std::getenv("COMSPEC");
  if (comspec && *comspec && is_executable_file(comspec) &&
      spawn_and_wait(comspec, "/c", command_line.c_str()))
    return;
  // The shell would look for a bare program name on the PATH only; point it
  // at the one in the current directory, as MS-DOS would have found it.
  std::string line = command_line;
  const std::size_t end = line.find(' ');
  const std::string program = line.substr(0, end);
  if (program.find_first_of("/\"") == std::string::npos) {
    const std::string local = program_in("", program);
    if (!local.empty()) line.replace(0, end, "./" + local);
  }
  spawn_and_wait("/bin/sh", "-c", line.c_str());
}

void remove_file(const char* path) {
  struct stat st;
  if (lstat(path, &st) == 0 && !S_ISDIR(st.st_mode)) std::remove(path);
}

std::int64_t file_size(std::FILE* stream) {
  struct stat st;
  if (fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

bool is_terminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

bool seek_to(std::FILE* stream, std::int64_t position) {
  // A seek costs a system call even within the buffer: none where the stream
  // already is (ftello costs none once the stream has been positioned).
  if (!std::feof(stream) && !std::ferror(stream) && ftello(stream) == static_cast<off_t>(position))
    return true;
  return fseeko(stream, static_cast<off_t>(position), SEEK_SET) == 0;
}

void hold_own_console_at_exit() {}

}  // namespace host
