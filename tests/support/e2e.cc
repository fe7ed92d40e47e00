/*
 * Runs programs as child processes and collects what they print and what they leave on disk, so
 * that tests can compare both. run() hands over to run_with(), which rebuilds the environment,
 * forks, redirects the standard descriptors, drains both output streams to their end and only then
 * reaps the child. A first argument ending in ".exe" adds the Windows steps: runner words before
 * the command, a bridge in place of a script as COMSPEC, and line ends converted afterwards.
 * snapshot() turns a directory tree into a map that compare() sets against another one.
 */
#include "e2e.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace fx {

namespace {

// The reason comes from errno, so a call placed between the failing one and this could change the
// text reported.
void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Errors are passed over, as this runs from TempDir's destructor. lstat makes a symbolic link
// count as itself: the link is unlinked and its target, perhaps outside the tree, stays.
void remove_tree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    // A directory left without read, write or search permission could not be listed or emptied, so
    // the owner gets all three back first.
    chmod(path.c_str(), 0700);
    if (DIR* d = opendir(path.c_str())) {
      while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") remove_tree(path + "/" + name);
      }
      closedir(d);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

// Creates the prefix before each slash from left to right: "/a/b/c" makes "/a", then "/a/b", and
// leaves "c" to the caller. The search starts at 1 so that a leading slash gives no empty path.
// Results of mkdir are ignored because the directories often exist already.
void make_parents(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), 0755);
}

// `rel` is the path below `root`, empty at the top. Keys never contain `root`, which lets
// snapshots of two different directories be compared.
void walk(const std::string& root, const std::string& rel, std::map<std::string, std::string>* out) {
  const std::string dir = rel.empty() ? root : root + "/" + rel;
  DIR* d = opendir(dir.c_str());
  if (!d) fail("opendir " + dir);
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string child = rel.empty() ? name : rel + "/" + name;
    const std::string full = root + "/" + child;
    struct stat st;
    // With lstat a link is recorded and not followed, so a dangling link is no error and a link to
    // a parent directory cannot cause endless recursion.
    if (lstat(full.c_str(), &st) != 0) fail("lstat " + full);
    if (S_ISLNK(st.st_mode)) {
      char target[4096];
      const ssize_t n = readlink(full.c_str(), target, sizeof target);
      (*out)[child] = "-> " + std::string(target, n < 0 ? 0 : static_cast<std::size_t>(n));
    } else if (S_ISDIR(st.st_mode)) {
      (*out)[child] = "<dir>";
      walk(root, child, out);
    } else {
      (*out)[child] = read_file(full);
    }
  }
  closedir(d);
}

bool ends_with_exe(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".exe";
}

// An unset variable gives no words, and the program is then started directly. Words split at
// blanks without any quoting.
std::vector<std::string> runner_words() {
  std::vector<std::string> words;
  const char* runner = std::getenv("GLEANERY_RUNNER");
  std::istringstream in(runner ? runner : "");
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Console text of a Windows program: every "\r\n" becomes "\n"; a "\n"
// without its "\r" is a fault of the program.
std::string from_windows_text(const std::string& text, const char* stream) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only the "\r" directly before a "\n" is dropped: "a\r\r\n" becomes "a\r\n".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
      ADD_FAILURE() << stream << " has a line ending in a bare \"\\n\" at byte " << i;
    out += text[i];
  }
  return out;
}

// A COMSPEC that names a script is handed to a Windows program as the
// bridge that GLEANERY_COMSPEC_BRIDGE names, which runs the script and waits
// for it (see tests/support/wine/comspec_bridge.cc).
std::vector<EnvChange> for_windows(std::vector<EnvChange> env) {
  const char* bridge = std::getenv("GLEANERY_COMSPEC_BRIDGE");
  if (!bridge || !*bridge) return env;
  // Additions are gathered apart, since growing `env` inside the loop over it would invalidate the
  // loop's iterators.
  std::vector<EnvChange> added;
  for (EnvChange& c : env) {
    if (c.name != "COMSPEC" || c.unset || ends_with_exe(c.value) || !path_exists(c.value)) continue;
    added.push_back({"GLEANERY_SCRIPT", c.value});
    c.value = bridge;
  }
  env.insert(env.end(), added.begin(), added.end());
  return env;
}

}  // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // mkdtemp replaces the X's in place, so the text must be writable, and afterwards it holds the
  // real name.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/gleanery-XXXXXX";
  if (!mkdtemp(pattern.data())) fail("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() { remove_tree(path_); }

std::string TempDir::operator/(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

void write_file(const std::string& path, std::string_view bytes, bool executable) {
  make_parents(path);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) fail("create " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) fail("write " + path);
  }
  if (executable) chmod(path.c_str(), 0755);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("open " + path);
  std::ostringstream all;
  // An empty file makes this insertion set failbit on `all`, yet str() still returns the empty
  // text.
  all << in.rdbuf();
  return all.str();
}

bool path_exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> out;
  walk(dir, "", &out);
  return out;
}

std::string compare(const std::map<std::string, std::string>& expected,
                    const std::map<std::string, std::string>& actual) {
  std::string out;
  auto describe = [](const std::string& contents) {
    if (contents == "<dir>" || contents.rfind("-> ", 0) == 0) return contents;
    return std::to_string(contents.size()) + " bytes";
  };
  for (const auto& [name, contents] : expected) {
    const auto found = actual.find(name);
    if (found == actual.end()) {
      out += "missing: " + name + "\n";
    } else if (found->second != contents) {
      // When one text is the beginning of the other, this stops at the shorter length: "abc"
      // against "abcd" reports byte 3.
      std::size_t at = 0;
      while (at < contents.size() && at < found->second.size() && contents[at] == found->second[at]) ++at;
      out += "differs: " + name + " (expected " + describe(contents) + ", got " +
             describe(found->second) + ", first difference at byte " + std::to_string(at) + ")\n";
    }
  }
  for (const auto& [name, contents] : actual)
    if (!expected.count(name)) out += "unexpected: " + name + " (" + describe(contents) + ")\n";
  return out;
}

RunResult run(const std::string& cwd, const std::vector<std::string>& argv,
              const std::vector<EnvChange>& env) {
  return run_with(cwd, argv, RunSetup{}, env);
}

bool have_terminal() {
  int controller = -1, terminal = -1;
  if (openpty(&controller, &terminal, nullptr, nullptr, nullptr) != 0) return false;
  close(controller);
  close(terminal);
  return true;
}

RunResult run_with(const std::string& cwd, const std::vector<std::string>& argv,
                   const RunSetup& setup, const std::vector<EnvChange>& env_asked) {
  const bool windows_program = !argv.empty() && ends_with_exe(argv[0]);
  const std::vector<EnvChange> env = windows_program ? for_windows(env_asked) : env_asked;

  std::vector<std::string> environment;
  // Picks the inherited entries to leave out, so that a changed variable does not appear twice.
  // The "=" belongs to the comparison: a change of PATH must not drop PATHEXT.
  auto changed = [&](const std::string& entry) {
    if (entry.rfind("COMSPEC=", 0) == 0) return true;
    for (const EnvChange& c : env)
      if (entry.rfind(c.name + "=", 0) == 0) return true;
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (!changed(*e)) environment.push_back(*e);
  for (const EnvChange& c : env)
    if (!c.unset) environment.push_back(c.name + "=" + c.value);

  std::vector<std::string> command = windows_program ? runner_words() : std::vector<std::string>{};
  command.insert(command.end(), argv.begin(), argv.end());

  // These pointers borrow from `command` and `environment`, which must not change until the exec.
  // Building them before the fork leaves the child little but system calls to do.
  std::vector<char*> args, envp;
  for (const std::string& a : command) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  // Each output stream goes into a pipe or, asked for, a pseudo-terminal
  // whose controlling side is read like the pipe's.
  auto open_output = [](bool terminal, int ends[2]) {
    if (!terminal) {
      if (pipe(ends) != 0) fail("pipe");
      return;
    }
    if (openpty(&ends[0], &ends[1], nullptr, nullptr, nullptr) != 0) fail("openpty");
    termios modes;
    if (tcgetattr(ends[1], &modes) != 0) fail("tcgetattr");
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // no "\n" to "\r\n"
    if (tcsetattr(ends[1], TCSANOW, &modes) != 0) fail("tcsetattr");
  };
  int out_pipe[2], err_pipe[2];
  open_output(setup.terminal_output, out_pipe);
  open_output(setup.terminal_error, err_pipe);
  auto is_closed = [&](int fd) {
    for (int c : setup.closed)
      if (c == fd) return true;
    return false;
  };
  const pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    const int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // Only the standard descriptors reach the program.
    for (int fd : {null_in, out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      if (fd > 2) close(fd);
    // Closing has to come after the dup2 calls, which would open these descriptors again.
    for (int fd = 0; fd <= 2; ++fd)
      if (is_closed(fd)) close(fd);
    // The program starts after chdir, so a relative path with a slash in it is taken from `cwd`. A
    // failed chdir gives status 126, a failed exec 127. _exit keeps the child from flushing stream
    // buffers copied from the test or running its exit handlers.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  // While the parent held a writing end, the reads below would never meet the end of the stream.
  close(out_pipe[1]);
  close(err_pipe[1]);

  RunResult result;
  // Both streams are watched together: reading one to its end first could hang once the child
  // blocks on the other, full pipe.
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  // The loop ends when both streams have ended, so it also waits for descendants of the child that
  // still hold one open.
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      fail("poll");
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      // A hang-up can arrive with data still unread, so reading goes on until it yields nothing. A
      // pseudo-terminal on Linux reports its end as the error EIO, not as 0, which is why both
      // count as the end.
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        // poll skips negative descriptors, so the finished stream keeps its place in the array.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0)
    if (errno != EINTR) fail("waitpid");
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
  if (windows_program) {
    result.out = from_windows_text(result.out, "standard output");
    result.err = from_windows_text(result.err, "standard error");
  }
  return result;
}

// The override comes before the check of the name, and an empty one counts as unset: "pakpeel"
// looks at GLEANERY_PAKPEEL, then at the built-in path.
std::string tool(const std::string& name) {
  std::string variable = "GLEANERY_";
  for (char c : name) variable += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (const char* given = std::getenv(variable.c_str()); given && *given) return given;
  if (name == "texglean") return TEXGLEAN_PATH;
  if (name == "pakpeel") return PAKPEEL_PATH;
  if (name == "lumpgrab") return LUMPGRAB_PATH;
  throw std::runtime_error("no such tool: " + name);
}

// For "/b/x.so" with GLEANERY_PRELOAD_PATH at "/c", LD_PRELOAD is "x.so" and LD_LIBRARY_PATH is
// "/b:/c", followed by any inherited LD_LIBRARY_PATH.
std::vector<EnvChange> preload(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  std::string directories = path.substr(0, slash);
  for (const char* name : {"GLEANERY_PRELOAD_PATH", "LD_LIBRARY_PATH"})
    if (const char* more = std::getenv(name); more && *more) directories += std::string(":") + more;
  return {{"LD_PRELOAD", path.substr(slash + 1)}, {"LD_LIBRARY_PATH", directories}};
}

// The path of texglean alone decides for all the tools.
bool windows() { return ends_with_exe(tool("texglean")); }

int sweep_stride() { return windows() ? 10 : 1; }

std::string own_path(const std::string& path) {
  if (!windows()) return path;
  std::string out = "Z:" + path;
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

}  // namespace fx
