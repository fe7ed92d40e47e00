// The one wait for a person: started with a console of their own, as
// Explorer starts a double-clicked program or one that a file was dropped
// on, texglean and pakpeel end with "Press any key to close this window."
// and wait for a key. Started in a console that another process shares, or
// with standard output in a pipe or a file, they never wait; nor on Linux.
//
// Every run here has a pseudo-terminal as its standard input, output and
// error, which Wine makes the program's console, and ends under a deadline:
// a program that waits where it must not fails the test instead of hanging.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e.h"
#include "fixture_pack.h"
#include "texglean_support.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto DEADLINE = std::chrono::seconds(60);
// How long the program must still be running after its prompt showed.
constexpr auto STILL_WAITING = std::chrono::seconds(1);
const char PROMPT[] = "\nPress any key to close this window.";

// The letters a console showed: Wine draws its console on the terminal with
// control sequences (CSI and OSC) and moves the cursor over spaces, so
// those, spaces and line ends (unless kept) are left out, here and in the
// expected text.
std::string letters(const std::string& text, bool keep_line_ends = false) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\033' && i + 1 < text.size() && text[i + 1] == '[') {
      i += 2;
      while (i < text.size() && !(text[i] >= '@' && text[i] <= '~')) ++i;
    } else if (c == '\033' && i + 1 < text.size() && text[i + 1] == ']') {
      while (i < text.size() && text[i] != '\a' && !(text[i] == '\033' && text[i + 1] == '\\')) ++i;
    } else if (c == '\033') {
      ++i;
    } else if (c != ' ' && c != '\r' && (c != '\n' || keep_line_ends)) {
      out += c;
    }
  }
  return out;
}

// Whether the terminal's text ends the line of the program's last prompt,
// so that what the terminal shows next (a shell's prompt) starts a line of
// its own.
bool ends_prompt_line(const std::string& raw) {
  const std::string shown = letters(raw, true);
  const std::string prompt = letters(PROMPT);
  const std::size_t at = shown.rfind(prompt);
  return at != std::string::npos && shown.find('\n', at + prompt.size()) != std::string::npos;
}

struct ConsoleRun {
  int status = -1;       // -1 when the run had to be killed at the deadline
  std::string shown;     // the letters the terminal showed
  bool waited = false;   // still running a while after its prompt showed
  bool line_ended = false;  // a line end after the prompt (ends_prompt_line)
};

// Runs `script` in bash with "$@" the runner (GLEANERY_RUNNER) and `argv`,
// in `cwd`, on a pseudo-terminal of its own. With `press_key`, a key is
// typed once the prompt has shown and the program has kept waiting.
ConsoleRun run_on_console(const std::string& cwd, const std::string& script,
                          const std::vector<std::string>& argv, bool press_key) {
  std::vector<std::string> words{"/bin/bash", "-c", "set -o pipefail; " + script, "bash"};
  if (fx::windows()) {
    const char* runner = std::getenv("GLEANERY_RUNNER");
    std::istringstream in(runner ? runner : "");
    for (std::string word; in >> word;) words.push_back(word);
  }
  words.insert(words.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  for (std::string& w : words) args.push_back(w.data());
  args.push_back(nullptr);

  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) {
    ADD_FAILURE() << "forkpty failed";
    return {};
  }
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    unsetenv("COMSPEC");
    execv(args[0], args.data());
    _exit(127);
  }

  ConsoleRun run;
  std::string raw;
  const auto start = Clock::now();
  auto prompt_seen = Clock::time_point{};
  bool key_typed = false;
  int wstatus = 0;
  bool ended = false;
  while (!ended && Clock::now() - start < DEADLINE) {
    pollfd fd{terminal, POLLIN, 0};
    if (poll(&fd, 1, 100) > 0) {
      char buffer[4096];
      const ssize_t n = read(terminal, buffer, sizeof buffer);
      if (n > 0) raw.append(buffer, static_cast<std::size_t>(n));
    }
    ended = waitpid(pid, &wstatus, WNOHANG) == pid;
    if (ended || !press_key || key_typed) continue;
    if (prompt_seen == Clock::time_point{}) {
      if (letters(raw).find(letters(PROMPT)) != std::string::npos) prompt_seen = Clock::now();
    } else if (Clock::now() - prompt_seen >= STILL_WAITING) {
      run.waited = true;
      key_typed = write(terminal, "x", 1) == 1;
    }
  }
  if (!ended) {
    ADD_FAILURE() << "the run did not end within the deadline; the terminal showed:\n" << raw;
    kill(-pid, SIGKILL);
    waitpid(pid, &wstatus, 0);
  }
  // What the program wrote last may still be on its way to the terminal.
  for (pollfd fd{terminal, POLLIN, 0}; poll(&fd, 1, 200) > 0;) {
    char buffer[4096];
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n <= 0) break;
    raw.append(buffer, static_cast<std::size_t>(n));
  }
  close(terminal);
  if (ended && WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  run.shown = letters(raw);
  run.line_ended = ends_prompt_line(raw);
  return run;
}

// One program run: what it is given, prints and ends with.
struct Report {
  const char* label;
  const char* program;  // "texglean" or "pakpeel"
  std::vector<std::string> args;
  bool pack;            // a test.pak with one map in the directory
  std::string printed;  // standard output, then standard error
  int status;
};

void PrintTo(const Report& c, std::ostream* out) { *out << c.label; }

const char TEXGLEAN_REFUSAL[] =
    "\n"
    "+------------------------------------+\n"
    "+                                    +\n"
    "+              Gleanery              +\n"
    "+                                    +\n"
    "+------------------------------------+\n"
    "Quake texture WAD builder, by the Gleanery developers\n"
    "\nPlease run TEXGLEAN from within your ID1 directory.\n";

const std::vector<Report> REPORTS = {
    {"TexgleanRefusal", "texglean", {}, false, TEXGLEAN_REFUSAL, 3},
    {"PakpeelDroppedPack", "pakpeel", {"test.pak"}, true, "PAKPEEL 1.01.\n  maps/e1m1.bsp\n", 0},
    {"PakpeelError", "pakpeel", {"missing.pak"}, false,
     "PAKPEEL 1.01.\nCannot open packfile 'missing.pak'!\n", 1},
};

// Lays out the run's directory; what it holds is what the run must leave.
std::map<std::string, std::string> directory_for(const fx::TempDir& dir, const Report& c) {
  if (!c.pack) return {};
  const std::string pack = fx::make_pack({{"maps/e1m1.bsp", "map data"}});
  fx::write_file(dir / "test.pak", pack);
  return {{"test.pak", pack}};
}

std::vector<std::string> command_line(const Report& c) {
  std::vector<std::string> argv{fx::tool(c.program)};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  return argv;
}

class OwnConsole : public testing::TestWithParam<Report> {};

// The console is the program's alone (one process on it) and standard
// output is that console: the report, the prompt, a wait, the prompt's line
// ended by the key, and the status the run would have had. A run under
// Wine from a terminal is such a run.
TEST_P(OwnConsole, WaitsForAKeyAndKeepsTheStatus) {
  if (!fx::windows()) GTEST_SKIP() << "the programs under test are not the Windows ones";
  const Report& c = GetParam();
  fx::TempDir dir;
  const auto expected = directory_for(dir, c);

  const ConsoleRun r = run_on_console(dir.path(), "exec \"$@\"", command_line(c), true);

  EXPECT_TRUE(r.waited);
  EXPECT_TRUE(r.line_ended);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.shown, letters(c.printed + PROMPT));
  EXPECT_EQ(fx::snapshot(dir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Runs, OwnConsole, testing::ValuesIn(REPORTS),
                         [](const auto& info) { return std::string(info.param.label); });

// texglean.exe double-clicked in the ID1 folder that holds it: the whole run,
// the WAD written, then the wait.
TEST(OwnConsoleTexglean, WritesTheWadThenWaits) {
  if (!fx::windows()) GTEST_SKIP() << "the programs under test are not the Windows ones";
  fx::TempDir dir;
  const auto maps = tg::write_id1(dir, tg::empty_maps());
  const std::string program = fx::read_file(fx::tool("texglean"));
  fx::write_file(dir / "texglean.exe", program, true);

  const ConsoleRun r = run_on_console(dir.path(), "exec \"$@\"", {dir / "texglean.exe"}, true);

  EXPECT_TRUE(r.waited);
  EXPECT_TRUE(r.line_ended);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.shown, letters(tg::run_output(maps) + PROMPT));
  std::map<std::string, std::string> expected = {{"PAK0.PAK", ""},
                                                 {"maps", "<dir>"},
                                                 {"QUAKETEX.WAD", tg::expected_wad(maps)},
                                                 {"texglean.exe", program}};
  for (int number = 1; number <= 8; ++number)
    expected[tg::map_path(number)] = fx::read_file(dir / tg::map_path(number));
  EXPECT_EQ(fx::snapshot(dir.path()), expected);
}

// Where the program shares its console, or its output goes elsewhere.
enum class Where { ANYWHERE, WINDOWS_ONLY, LINUX_ONLY };

struct Surroundings {
  const char* label;
  const char* script;  // runs "$@": the runner and the program's command line
  Where where;
  bool from_cmd;   // started by cmd /c, which shares the program's console
  bool into_file;  // both output streams go into out.txt
};

void PrintTo(const Surroundings& c, std::ostream* out) { *out << c.label; }

class NoWait : public testing::TestWithParam<std::tuple<Report, Surroundings>> {};

TEST_P(NoWait, EndsWithoutPrompt) {
  const auto& [c, s] = GetParam();
  if (s.where == Where::WINDOWS_ONLY && !fx::windows())
    GTEST_SKIP() << "cmd.exe is for the Windows programs";
  if (s.where == Where::LINUX_ONLY && fx::windows())
    GTEST_SKIP() << "under Wine a terminal is the program's own console";
  fx::TempDir dir;
  auto expected = directory_for(dir, c);
  std::vector<std::string> argv = command_line(c);
  if (s.from_cmd) {
    argv[0] = fx::own_path(argv[0]);
    argv.insert(argv.begin(), {"cmd", "/c"});
  }

  const ConsoleRun r = run_on_console(dir.path(), s.script, argv, false);

  EXPECT_EQ(r.status, c.status);
  if (s.into_file) {
    EXPECT_EQ(r.shown, "");
    std::string text;
    for (char ch : c.printed) text += ch == '\n' && fx::windows() ? std::string("\r\n") : std::string(1, ch);
    expected["out.txt"] = text;
  } else {
    EXPECT_EQ(r.shown, letters(c.printed));
  }
  EXPECT_EQ(fx::snapshot(dir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, NoWait,
    testing::Combine(
        testing::ValuesIn(REPORTS),
        testing::Values(
            Surroundings{"OnATerminal", "exec \"$@\"", Where::LINUX_ONLY, false, false},
            Surroundings{"FromCmd", "exec \"$@\"", Where::WINDOWS_ONLY, true, false},
            Surroundings{"IntoAPipe", "\"$@\" 2>&1 | cat", Where::ANYWHERE, false, false},
            Surroundings{"IntoAFile", "exec \"$@\" > out.txt 2>&1", Where::ANYWHERE, false,
                         true})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).label) + std::get<1>(info.param).label;
    });

}  // namespace
