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
    EXPECT_EQ(r.err, "lumpgrab: refused 'x/" + c.in_ansi + "': '" + c.in_ansi +
                         "' names a device\n");
    EXPECT_EQ(fx::snapshot(dir.path()), expected);
  }
}

// A member's name that reaches an existing file or directory of another long
// name is refused before anything is created: a short name (Wine gives
// longfilename.bsp the short name LONG~TCD.BSP and longdirectoryname
// LONG~TX4; NTFS would give LONGFI~1.BSP), or a trailing dot or blank,
// which Windows drops. Letter case does not count, beyond ASCII too (the
// member's name \xC9T\xC9.bsp is \u00C9T\u00C9.bsp in Wine's code page 1252,
// the user's file \u00E9t\u00E9.bsp), and a short-looking name that reaches
// nothing is a file of its own.
TEST(WindowsAliases, AreRefusedBeforeAnythingIsCreated) {
  if (!fx::windows()) GTEST_SKIP() << "the programs under test are not the Windows ones";
  const std::string pack = fx::make_pack({{"LONG~TCD.BSP", "member 1"},
                                          {"maps/LONG~TCD.BSP", "member 2"},
                                          {"LONG~TX4/e1m1.bsp", "member 3"},
                                          {"e1m1.bsp.", "member 4"},
                                          {"e1m1.bsp ", "member 5"},
                                          {"LongFileName.bsp", "member 6"},
                                          {"\xC9T\xC9.bsp", "member 7"},
                                          {"maps/\xC9T\xC9.bsp", "member 8"}});
  const std::map<std::string, std::string> game{{"x.pak", pack},
                                                {"longfilename.bsp", "the user's file"},
                                                {"e1m1.bsp", "the user's map"},
                                                {"maps/longfilename.bsp", "the user's map"},
                                                {"longdirectoryname/e1m1.bsp", "the user's map"},
                                                {"\u00E9t\u00E9.bsp", "the user's file"},
                                                {"maps/\u00E9t\u00E9.bsp", "the user's map"}};
  struct Case {
    std::string what;
    std::map<std::string, std::string> files;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
    std::map<std::string, std::string> changed;  // files written, over `files`
  };
  const std::string pakpeel = "PAKPEEL 1.01.\n";
  const std::vector<Case> cases{
      {"pakpeel a short name", game, {"pakpeel", "-xLONG~TCD.BSP", "x.pak"}, 1, pakpeel,
       "Cannot open packfile 'LONG~TCD.BSP'!\n", {}},
      {"pakpeel a trailing dot", game, {"pakpeel", "-xe1m1.bsp.", "x.pak"}, 1, pakpeel,
       "Cannot open packfile 'e1m1.bsp.'!\n", {}},
      {"pakpeel a trailing blank", game, {"pakpeel", "-xe1m1.bsp ", "x.pak"}, 1, pakpeel,
       "Cannot open packfile 'e1m1.bsp '!\n", {}},
      {"lumpgrab a short name", game, {"lumpgrab", "x.pak", "-e", "maps/LONG~TCD.BSP"}, 1, "",
       "lumpgrab: refused 'maps/LONG~TCD.BSP': 'LONG~TCD.BSP' would reach a file of another "
       "name\n",
       {}},
      {"lumpgrab a short directory name", game, {"lumpgrab", "x.pak", "-e", "LONG~TX4/e1m1.bsp"},
       1, "",
       "lumpgrab: refused 'LONG~TX4/e1m1.bsp': 'LONG~TX4' would reach a directory of another "
       "name\n",
       {}},
      {"pakpeel the long name in other letters", game, {"pakpeel", "-xLongFileName.bsp", "x.pak"},
       0, pakpeel + "File 'LongFileName.bsp' extracted to 'LongFileName.bsp'\n", "",
       {{"longfilename.bsp", "member 6"}}},
      {"pakpeel the long name in other letters beyond ASCII", game,
       {"pakpeel", "-x\u00C9T\u00C9.bsp", "x.pak"}, 0,
       pakpeel + "File '\xC9T\xC9.bsp' extracted to '\xC9T\xC9.bsp'\n", "",
       {{"\u00E9t\u00E9.bsp", "member 7"}}},
      {"lumpgrab the long name in other letters beyond ASCII", game,
       {"lumpgrab", "x.pak", "-e", "maps/\u00C9T\u00C9.bsp"}, 0,
       "Extracted 'maps/\xC9T\xC9.bsp' (8 bytes)\n", "", {{"maps/\u00E9t\u00E9.bsp", "member 8"}}},
      {"pakpeel a short-looking name of no file", {{"x.pak", pack}},
       {"pakpeel", "-xLONG~TCD.BSP", "x.pak"}, 0,
       pakpeel + "File 'LONG~TCD.BSP' extracted to 'LONG~TCD.BSP'\n", "",
       {{"LONG~TCD.BSP", "member 1"}}},
      {"lumpgrab a short-looking name of no file", {{"x.pak", pack}},
       {"lumpgrab", "x.pak", "-e", "maps/LONG~TCD.BSP"}, 0,
       "Extracted 'maps/LONG~TCD.BSP' (8 bytes)\n", "",
       {{"maps", "<dir>"}, {"maps/LONG~TCD.BSP", "member 2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fx::TempDir dir;
    for (const auto& [path, contents] : c.files) fx::write_file(dir / path, contents);
    std::vector<std::string> argv{fx::tool(c.args[0])};
    argv.insert(argv.end(), c.args.begin() + 1, c.args.end());
    const fx::RunResult r = fx::run(dir.path(), argv);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    std::map<std::string, std::string> expected = c.files;
    for (const auto& [path, contents] : c.files)
      if (path.find('/') != std::string::npos) expected[path.substr(0, path.find('/'))] = "<dir>";
    for (const auto& [path, contents] : c.changed) expected[path] = contents;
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
