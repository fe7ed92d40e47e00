// Running the built programs in scratch directories, and looking at what
// they leave behind.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fx {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view relative) const;

 private:
  std::string path_;
};

// Writes `bytes` to `path`, creating missing parent directories.
void write_file(const std::string& path, std::string_view bytes, bool executable = false);
std::string read_file(const std::string& path);
bool path_exists(const std::string& path);  // without following a final symlink

// Every entry below `dir`, by relative path: a file's contents, "<dir>" for a
// directory, "-> target" for a symbolic link.
std::map<std::string, std::string> snapshot(const std::string& dir);

// Empty when the two snapshots are equal, else a short account of the first
// entries that differ (for readable test failures).
std::string compare(const std::map<std::string, std::string>& expected,
                    const std::map<std::string, std::string>& actual);

struct RunResult {
  int status = -1;  // exit status, or -1 when ended by a signal
  int signal = 0;   // the signal that ended it, or 0
  std::string out;  // of a Windows program: with its line ends "\r\n" made "\n"
  std::string err;
};

struct EnvChange {
  std::string name;
  std::string value;
  bool unset = false;
};

// Runs argv (argv[0] is the program's path) in `cwd` with no standard input,
// the test's environment changed by `env`, and collects both output streams.
// COMSPEC is removed from the environment unless `env` sets it.
//
// A Windows program (a path ending in ".exe") is started through the runner
// that GLEANERY_RUNNER names, words separated by spaces (for example "wine").
// Its console output must end every line with "\r\n", as the C runtime
// writes text: a bare "\n" fails the test, and the "\r\n" pairs come back
// as "\n", so that the same expected texts serve both platforms. A COMSPEC
// in `env` that names a script reaches it through the bridge program that
// GLEANERY_COMSPEC_BRIDGE names, which Wine can wait for.
RunResult run(const std::string& cwd, const std::vector<std::string>& argv,
              const std::vector<EnvChange>& env = {});

// How run_with() sets up the child's standard descriptors.
struct RunSetup {
  // Standard output on a pseudo-terminal (standard error stays a pipe
  // unless `terminal_error` says otherwise). The
  // terminal passes bytes through untranslated, so `out` holds exactly what
  // the program wrote.
  bool terminal_output = false;
  // Descriptors among 0, 1 and 2 that the child starts with closed.
  std::vector<int> closed;
  // Standard error on a pseudo-terminal of its own, as standard output above.
  bool terminal_error = false;
};

// As run(), with the descriptors set up as `setup` says.
RunResult run_with(const std::string& cwd, const std::vector<std::string>& argv,
                   const RunSetup& setup, const std::vector<EnvChange>& env = {});

// Whether this machine can give a child a pseudo-terminal; tests that need
// one skip where it cannot.
bool have_terminal();

// The environment that preloads the library at `path` (a module built in
// tests/support) into a program under test. The dynamic loader splits
// LD_PRELOAD at spaces, so it gets the bare file name and finds the file on
// LD_LIBRARY_PATH, which it splits only at colons: the library's own
// directory, then those that GLEANERY_PRELOAD_PATH lists, where a tree of
// programs for another word size keeps the same modules built for it. The
// loader passes over a library of the other word size on that path.
std::vector<EnvChange> preload(const std::string& path);

// Path of a built program: "texglean", "pakpeel" or "lumpgrab". The
// environment variable GLEANERY_<NAME> (upper case) overrides it.
std::string tool(const std::string& name);

// Whether the programs under test are the Windows ones.
bool windows();

// Of the cases of a sweep over damaged inputs, every sweep_stride()-th runs:
// every case natively, every tenth against the Windows programs. Under Wine
// each run costs a start of a Windows process, and what such a sweep tests
// is parsing that does not differ between platforms, which the native runs,
// the sanitizers and the fuzzers cover in full. A sweep still runs every
// case that reaches something Windows does differently.
int sweep_stride();

// The path under which a program under test, started from `path`, knows its
// own file: `path` itself, or under Wine the same file on drive Z:, where
// Wine puts the root directory ("Z:\\tmp\\x\\texglean.exe").
std::string own_path(const std::string& path);

}  // namespace fx
