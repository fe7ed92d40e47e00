// pakpeel in unusual surroundings, run end to end: standard output that
// fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e.h"
#include "pack.h"
#include "pakpeel_run.h"

namespace {

using fx::PakpeelRun;

const std::string kCannotWriteOutput = "Cannot write to standard output!\n";

std::string extracted(const std::string& name, const std::string& base) {
  return "File '" + name + "' extracted to '" + base + "'\n";
}

// Runs pakpeel in `dir` through /bin/sh, with "$0" the program and "$@"
// the arguments: `script` redirects or pipes it.
fx::RunResult run_in_shell(const fx::TempDir& dir, const std::string& script,
                           const std::vector<std::string>& args) {
  std::vector<std::string> argv{"/bin/sh", "-c", script, fx::tool("pakpeel")};
  argv.insert(argv.end(), args.begin(), args.end());
  return fx::run(dir.path(), argv);
}

// Checks a run made by `start` in a fresh directory holding `c.files`, as
// expect_pakpeel_run() does; `c.out` is the whole of standard output.
template <typename Start>
void expect_run(const PakpeelRun& c, Start start) {
  SCOPED_TRACE(c.what);
  fx::TempDir dir;
  for (const auto& [path, contents] : c.files) fx::write_file(dir / path, contents);
  const fx::RunResult result = start(dir);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.signal, 0);
  fx::Files expected = c.files;
  for (const auto& [path, contents] : c.written) expected[path] = contents;
  EXPECT_EQ(fx::snapshot(dir.path()), fx::as_snapshot(expected));
}

const std::string kArchive = fx::make_pack({{"maps/e1m1.bsp", "map data"}, {"progs.dat", "progs"}});

TEST(PakpeelFailedOutput, ReportsAnOutputDeviceThatIsFull) {
  if (fx::windows()) GTEST_SKIP() << "/dev/full is a Linux device";
  const fx::Files files{{"pak0.pak", kArchive}};
  const std::string script = "exec \"$0\" \"$@\" > /dev/full";
  const std::vector<PakpeelRun> cases = {
      {"verbose listing", files, {"-lv", "pak0.pak"}, "", kCannotWriteOutput, 1, {}},
      {"plain listing", files, {"pak0.pak"}, "", kCannotWriteOutput, 1, {}},
      {"usage", files, {}, "", kCannotWriteOutput, 1, {}},
      // The banner comes first, so nothing else is tried.
      {"missing archive", files, {"missing.pak"}, "", kCannotWriteOutput, 1, {}},
      {"extraction", files, {"-xe1m1.bsp", "pak0.pak"}, "", kCannotWriteOutput, 1, {}},
  };
  for (const PakpeelRun& c : cases)
    expect_run(c, [&](const fx::TempDir& dir) { return run_in_shell(dir, script, c.args); });
}

// Standard output is appended to out.txt under a file size limit of one
// 512-byte block; out.txt holds 480 bytes first, so the banner fits and
// whatever comes after it does not.
TEST(PakpeelFailedOutput, ChecksEveryBlockWritten) {
  if (fx::windows()) GTEST_SKIP() << "a file size limit is a POSIX shell's";
  const std::string before(480, '.');
  const fx::Files files{{"pak0.pak", kArchive}, {"out.txt", before}};
  const std::string script = "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\" >> out.txt";
  auto cut = [&](const std::string& out) { return (before + fx::kPakpeelBanner + out).substr(0, 512); };
  const std::string report = extracted("maps/e1m1.bsp", "e1m1.bsp");
  const std::vector<PakpeelRun> cases = {
      {"listing block", files, {"-lv", "pak0.pak"}, "", kCannotWriteOutput, 1,
       {{"out.txt", cut("          8 0x0000000C maps/e1m1.bsp\n")}}},
      {"usage text", files, {"-l"}, "", kCannotWriteOutput, 1, {{"out.txt", cut(fx::kPakpeelUsage)}}},
      // The member's file was written whole before the report failed.
      {"report line", files, {"-xe1m1.bsp", "pak0.pak"}, "", kCannotWriteOutput, 1,
       {{"out.txt", cut(report)}, {"e1m1.bsp", "map data"}}},
  };
  for (const PakpeelRun& c : cases)
    expect_run(c, [&](const fx::TempDir& dir) { return run_in_shell(dir, script, c.args); });
}

// A pipe closed by its reader ends pakpeel by SIGPIPE, as it does other
// command-line programs, after the first lines have arrived.
TEST(PakpeelFailedOutput, EndsQuietlyOnAClosedPipe) {
  if (fx::windows()) GTEST_SKIP() << "closed pipes end POSIX programs by a signal";
  // Far more listing than a pipe holds, so the reader is gone before it ends.
  std::vector<fx::PackMember> members;
  for (int i = 0; i < 20000; ++i) members.push_back({"maps/member" + std::to_string(i), ""});
  const fx::Files files{{"pak0.pak", fx::make_pack(members)}};
  const std::string script = "{ \"$0\" \"$@\"; echo \"status $?\" >&2; } | head -n 3";
  expect_run({"verbose listing into head", files, {"-lv", "pak0.pak"},
              fx::kPakpeelBanner + "          0 0x0000000C maps/member0\n" +
                  "          0 0x0000000C maps/member1\n",
              "status 141\n", 0, {}},
             [&](const fx::TempDir& dir) { return run_in_shell(dir, script, {"-lv", "pak0.pak"}); });
}

}  // namespace
