// What only the Windows programs do: names found in any letter case by the
// file system itself, maps pulled out through the real command interpreter,
// and members whose names hold Windows path syntax. Skipped unless the
// programs under test are the Windows ones (see tests/support/wine-test).
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "bsp.h"
#include "e2e.h"
#include "pack.h"

namespace {

#define SKIP_UNLESS_WINDOWS() \
  if (!fx::windows()) GTEST_SKIP() << "the programs under test are not the Windows ones"

std::string sample_pack() {
  std::vector<fx::PackMember> members;
  for (int n = 1; n <= 8; ++n) {
    fx::MapSpec spec;
    for (int i = 0; i < n % 3 + 1; ++i)
      spec.slots.push_back(fx::texture("tex" + std::to_string(n) + "_" + std::to_string(i),
                                       16 << (i % 2), 16));
    members.push_back({"maps/e1m" + std::to_string(n) + ".bsp", fx::make_map(spec).bytes});
  }
  return fx::make_pack(members);
}

struct Acquisition {
  const char* label;
  const char* pack;
  const char* unpacker;
};

void PrintTo(const Acquisition& c, std::ostream* out) { *out << c.pack << ", " << c.unpacker; }

class WindowsAcquisition : public testing::TestWithParam<Acquisition> {};

// No COMSPEC of the test's own: the interpreter is the one that Wine names,
// its cmd.exe, which finds lumpgrab.exe in the current directory and
// redirects its output into NULL. The result must be the Linux program's,
// byte for byte, apart from the unpacker's own file.
TEST_P(WindowsAcquisition, PullsEveryMapOutThroughCmd) {
  SKIP_UNLESS_WINDOWS();
  const Acquisition& c = GetParam();
  const std::string pack = sample_pack();

  fx::TempDir windows_dir, linux_dir;
  fx::write_file(windows_dir / c.pack, pack);
  fx::write_file(windows_dir / c.unpacker, fx::read_file(fx::tool("lumpgrab")), true);
  fx::write_file(linux_dir / c.pack, pack);
  fx::write_file(linux_dir / "lumpgrab", fx::read_file(fx::native_tool("lumpgrab")), true);

  const fx::RunResult on_windows = fx::run(windows_dir.path(), {fx::tool("texglean")});
  const fx::RunResult on_linux = fx::run(linux_dir.path(), {fx::native_tool("texglean")});
  ASSERT_EQ(on_linux.status, 0) << on_linux.out;
  EXPECT_EQ(on_windows.status, 0);
  EXPECT_EQ(on_windows.out, on_linux.out);
  EXPECT_EQ(on_windows.err, "");

  std::map<std::string, std::string> files = fx::snapshot(windows_dir.path());
  std::map<std::string, std::string> expected = fx::snapshot(linux_dir.path());
  files.erase(c.unpacker);
  expected.erase("lumpgrab");
  EXPECT_EQ(files, expected);
  EXPECT_EQ(files.count("maps/e1m8.bsp"), 1u);
  EXPECT_EQ(files.count("NULL"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Names, WindowsAcquisition,
                         testing::Values(Acquisition{"AsGiven", "PAK0.PAK", "lumpgrab.exe"},
                                         Acquisition{"OtherCase", "pak0.pak", "LUMPGRAB.EXE"}),
                         [](const auto& info) { return std::string(info.param.label); });

// A pak0.pak and maps whose names differ from the fixed ones in letter case
// are found, with no help from the program, so no unpacker is needed.
TEST(WindowsNames, FindsPackAndMapsInAnyCase) {
  SKIP_UNLESS_WINDOWS();
  fx::TempDir dir;
  fx::write_file(dir / "pak0.pak", "");
  for (int n = 1; n <= 8; ++n)
    fx::write_file(dir / ("MAPS/E1M" + std::to_string(n) + ".BSP"), fx::make_map({}).bytes);
  const fx::RunResult r = fx::run(dir.path(), {fx::tool("texglean")});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\nE1M1 E1M2 E1M3 E1M4 E1M5 E1M6 E1M7 E1M8 \n"), std::string::npos)
      << r.out;
  EXPECT_EQ(fx::snapshot(dir.path()).count("QUAKETEX.WAD"), 1u);
}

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
  SKIP_UNLESS_WINDOWS();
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

}  // namespace
