// What only the Windows pakpeel and lumpgrab do: members whose names hold
// Windows path syntax still land in the current directory, and device names
// are refused wherever they stand in a member's name (the names themselves:
// device_names_test.cc); and pakpeel's output redirected by a shell, as on
// Linux.
// Skipped unless the programs under test are the Windows ones (see
// tests/support/wine-test); the other Windows cases (pak0.pak, maps through
// Wine's cmd.exe and lumpgrab.exe) run with the common tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e.h"
#include "fixture_pack.h"

namespace {

struct MemberName {
  const char* label;
  const char* stored;     // the name in the archive's directory
  const char* requested;  // what follows -x
  const char* written;    // the file left in the current directory; "" for none
};

void PrintTo(const MemberName& c, std::ostream* out) { *out << c.stored; }

class WindowsMemberNames : public testing::TestWithParam<MemberName> {};

// Run in work/ below the scratch directory, so that a member that climbed
// out of the current directory would show in the snapshot.
TEST_P(WindowsMemberNames, LandInTheCurrentDirectory) {
  if (!fx::windows()) GTEST_SKIP() << "the programs under test are not the Windows ones";
  const MemberName& c = GetParam();
  const std::string data = "member bytes\n";
  const std::string pack = fx::make_pack({{c.stored, data}});
  fx::TempDir dir;
  fx::write_file(dir / "work/test.pak", pack);

  const fx::RunResult r =
      fx::run(dir / "work", {fx::tool("pakpeel"), std::string("-x") + c.requested, "test.pak"});

  std::map<std::string, std::string> expected = {{"work", "<dir>"}, {"work/test.pak", pack}};
  if (*c.written) {
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("PAKPEEL 1.01.\nFile '") + c.stored + "' extracted to '" +
                         c.written + "'\n");
    EXPECT_EQ(r.err, "");
    expected["work/" + std::string(c.written)] = data;
  } else {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "PAKPEEL 1.01.\n");
    EXPECT_EQ(r.err, std::string("Cannot open packfile '") + c.requested + "'!\n");
  }
  EXPECT_EQ(fx::snapshot(dir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, WindowsMemberNames,
    testing::Values(
        MemberName{"Backslash", "maps\\e1m1.bsp", "e1m1.bsp", "e1m1.bsp"},
        MemberName{"BackslashWholeName", "maps\\e1m1.bsp", "maps\\e1m1.bsp", "e1m1.bsp"},
        MemberName{"BothSeparators", "id1/maps\\e1m2.bsp", "e1m2.bsp", "e1m2.bsp"},
        MemberName{"Drive", "C:e1m3.bsp", "e1m3.bsp", "e1m3.bsp"},
        MemberName{"DriveAndRoot", "C:\\quake\\id1\\e1m4.bsp", "e1m4.bsp", "e1m4.bsp"},
        MemberName{"Root", "\\e1m5.bsp", "e1m5.bsp", "e1m5.bsp"},
        MemberName{"ParentLevel", "..\\e1m6.bsp", "e1m6.bsp", "e1m6.bsp"},
        MemberName{"DriveThenParent", "C:..", "..", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// Where pakpeel finds the base name that it refuses as a device: after the
// last '/', '\' or ':' of the member's name, whichever way the member is
// asked for. The names themselves are in the table of device_names_test.cc.
struct DeviceName {
  const char* label;
  const char* stored;     // the member's name in the archive
  const char* requested;  // what follows -x
  const char* base;       // the base name that pakpeel refuses
};

void PrintTo(const DeviceName& c, std::ostream* out) { *out << c.stored; }

class WindowsDeviceNames : public testing::TestWithParam<DeviceName> {};

TEST_P(WindowsDeviceNames, AreRefusedByPakpeel) {
  if (!fx::windows()) GTEST_SKIP() << "the programs under test are not the Windows ones";
  const DeviceName& c = GetParam();
  const std::string pack = fx::make_pack({{c.stored, "member bytes\n"}});
  fx::TempDir dir;
  fx::write_file(dir / "work/test.pak", pack);

  const fx::RunResult r =
      fx::run(dir / "work", {fx::tool("pakpeel"), std::string("-x") + c.requested, "test.pak"});

  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "PAKPEEL 1.01.\n");
  EXPECT_EQ(r.err, std::string("Cannot open packfile '") + c.base + "'!\n");
  const std::map<std::string, std::string> expected = {{"work", "<dir>"}, {"work/test.pak", pack}};
  EXPECT_EQ(fx::snapshot(dir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, WindowsDeviceNames,
    testing::Values(DeviceName{"NulByWholeName", "sound/nul", "sound/nul", "nul"},
                    DeviceName{"AfterBackslash", "maps\\con", "con", "con"},
                    DeviceName{"AfterDrive", "C:aux.wav", "aux.wav", "aux.wav"}),
    [](const auto& info) { return std::string(info.param.label); });

// The superscript port numbers of "COM\u00B9" and "LPT\u00B3" are bytes of the
// ANSI code page, as the programs' file functions read names: 0xB9, 0xB2
// and 0xB3 in Wine's code page 1252. A command line reaches the program
// through Wine, which turns the UTF-8 of the test's arguments into them.
TEST(WindowsDeviceNames, WithSuperscriptPortNumbersAreRefused) {
  if (!fx::windows()) GTEST_SKIP() << "the programs under test are not the Windows ones";
  struct Case {
    std::string in_utf8;   // as the command line gives it
    std::string in_ansi;   // as the program and the archive have it
  } cases[] = {
      {"COM\u00B9", "COM\xB9"}, {"com\u00B2.txt", "com\xB2.txt"}, {"Lpt\u00B3", "Lpt\xB3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in_ansi);
    const std::string pack = fx::make_pack({{"x/" + c.in_ansi, "member bytes\n"}});
    fx::TempDir dir;
    fx::write_file(dir / "id1/PAK0.PAK", pack);
    const std::map<std::string, std::string> expected = {{"id1", "<dir>"}, {"id1/PAK0.PAK", pack}};

    fx::RunResult r = fx::run(dir / "id1", {fx::tool("pakpeel"), "-x" + c.in_utf8, "PAK0.PAK"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "PAKPEEL 1.01.\n");
    EXPECT_EQ(r.err, "Cannot open packfile '" + c.in_ansi + "'!\n");
    EXPECT_EQ(fx::snapshot(dir.path()), expected);

    r = fx::run(dir / "id1", {fx::tool("lumpgrab"), "PAK0.PAK", "-e", "x/" + c.in_utf8});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "lumpgrab: refused 'x/" + c.in_ansi +
                         "': it must stay below the current directory\n");
    EXPECT_EQ(fx::snapshot(dir.path()), expected);
  }
}

// Runs the Windows pakpeel in `dir` through /bin/sh, where `script` runs
// "$@" (the runner, the program and `args`) with its output redirected.
// The output arrives as the program wrote it, line ends "\r\n".
fx::RunResult run_in_shell(const fx::TempDir& dir, const std::string& script,
                           const std::vector<std::string>& args) {
  std::vector<std::string> argv{"/bin/sh", "-c", script, "sh"};
  const char* runner = std::getenv("GLEANERY_RUNNER");
  std::istringstream words(runner ? runner : "");
  for (std::string word; words >> word;) argv.push_back(word);
  argv.push_back(fx::tool("pakpeel"));
  argv.insert(argv.end(), args.begin(), args.end());
  return fx::run(dir.path(), argv);
}

// "pakpeel -lv loop.pak >> loop.pak" ends: the directory walk stops at the
// size the archive had when it was opened. The file size limit (2 MiB) ends
// a walk that reads its own listing back with a write error.
TEST(WindowsPakpeelOutput, NeverReadsItsOwnListingBack) {
  if (!fx::windows()) GTEST_SKIP() << "the programs under test are not the Windows ones";
  // More listing than one output block, so that part of it is appended
  // while the directory is still being read.
  std::vector<fx::PackMember> members;
  std::string verbose;
  for (int i = 0; i < 6000; ++i) {
    const std::string name = "sound/ambience/a-rather-long-name-" + std::to_string(i) + ".wav";
    members.push_back({name, ""});
    verbose += "          0 0x0000000C " + name + "\r\n";
  }
  const std::string archive = fx::make_pack(members);
  fx::TempDir dir;
  fx::write_file(dir / "loop.pak", archive);
  const fx::RunResult r = run_in_shell(dir, "trap '' XFSZ; ulimit -f 4096; exec \"$@\" >> loop.pak",
                                       {"-lv", "loop.pak"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  const std::map<std::string, std::string> expected = {
      {"loop.pak", archive + "PAKPEEL 1.01.\r\n" + verbose}};
  EXPECT_EQ(fx::snapshot(dir.path()), expected);
}

TEST(WindowsPakpeelOutput, ReportsAnOutputDeviceThatIsFull) {
  if (!fx::windows()) GTEST_SKIP() << "the programs under test are not the Windows ones";
  const std::string archive = fx::make_pack({{"maps/e1m1.bsp", "map data"}});
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-lv", "pak0.pak"}, std::vector<std::string>{"pak0.pak"}}) {
    SCOPED_TRACE(args[0]);
    fx::TempDir dir;
    fx::write_file(dir / "pak0.pak", archive);
    const fx::RunResult r = run_in_shell(dir, "exec \"$@\" > /dev/full", args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Cannot write to standard output!\r\n");
    const std::map<std::string, std::string> expected = {{"pak0.pak", archive}};
    EXPECT_EQ(fx::snapshot(dir.path()), expected);
  }
}

}  // namespace
