// What the DOS runtime does for all three programs, in DOSBox against the
// Linux programs: standard handles that the parent left closed, a large
// environment, Ctrl-C and critical errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dosbox.h"
#include "fixture_bsp.h"
#include "fixture_pack.h"

namespace {

using fx::DosCase;
using fx::DosResult;
using Files = std::map<std::string, std::string>;

std::string map_of(int number) {
  fx::MapSpec layout;
  for (int i = 0; i < 2 + number; ++i)
    layout.slots.push_back(fx::texture("tex" + std::to_string(number) + "_" + std::to_string(i),
                                       16 << (i % 4), 16 << ((i + number) % 3)));
  return fx::make_map(layout).bytes;
}

std::string map_name(int number) { return "maps/e1m" + std::to_string(number) + ".bsp"; }

// A game directory whose maps numbered up to `loose` are loose files and
// the others only in PAK0.PAK, with a member beyond the maps.
Files id1(int loose) {
  Files files;
  std::vector<fx::PackMember> members{{"default.cfg", "bind ESCAPE togglemenu\n"}};
  for (int n = 1; n <= 8; ++n) {
    if (n <= loose)
      files["MAPS/E1M" + std::to_string(n) + ".BSP"] = map_of(n);
    else
      members.push_back({map_name(n), map_of(n)});
  }
  files["PAK0.PAK"] = fx::make_pack(members);
  return files;
}

// Each program with each standard handle closed at its start: what it
// writes goes nowhere, and its files are those of Linux, where the handle
// is closed the same way.
TEST(DosRuntime, ClosedStandardHandles) {
  std::vector<DosCase> cases;
  for (int handle = 0; handle <= 2; ++handle) {
    const std::string closed = " with handle " + std::to_string(handle) + " closed";
    DosCase loose{"texglean, every map loose" + closed, id1(8), "texglean", {}};
    DosCase packed{"texglean, maps unpacked" + closed, id1(5), "texglean", {}};
    packed.unpacker_here = true;
    DosCase member{"pakpeel -x" + closed, id1(0), "pakpeel", {"-xe1m3.bsp", "PAK0.PAK"}};
    DosCase map{"lumpgrab -e" + closed, id1(0), "lumpgrab", {"PAK0.PAK", "-e", "maps/e1m2.bsp"}};
    for (DosCase c : {loose, packed, member, map}) {
      c.closed_handle = handle;
      cases.push_back(c);
    }
  }
  fx::expect_as_on_linux(cases);
}

// The runtime's checks of itself, run in DOSBox.
TEST(DosRuntime, SelfTest) {
  const std::vector<DosResult> dos = fx::run_in_dosbox({{"SELFTEST.EXE", {}, "selftest", {}}});
  ASSERT_EQ(dos.size(), 1u);
  EXPECT_EQ(dos[0].out,
            "memcpy ok\n"
            "memmove ok\n"
            "memset ok\n");
  EXPECT_EQ(dos[0].err, "");
  EXPECT_EQ(dos[0].status, 0);
  EXPECT_EQ(dos[0].files, Files{});
}

}  // namespace
