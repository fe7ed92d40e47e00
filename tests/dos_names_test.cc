// The names that DOS would turn into another: PAKPEEL.EXE and LUMPGRAB.EXE
// write a member only under the name it is written as, never under the 8.3
// name that DOS would make of it, and never to a device that a driver
// installed. Each refusal comes before anything is created.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dosbox.h"
#include "fixture_pack.h"

namespace {

using fx::DosCase;
using fx::DosResult;
using Files = std::map<std::string, std::string>;

// A case and what it must give: refused with `err`, status 1, every file
// as it was.
struct Refusal {
  DosCase run;
  std::string err;
};

Refusal pakpeel_refusal(const std::string& what, const Files& files, const std::string& name) {
  return {{what, files, "pakpeel", {"-x" + name, "PAK0.PAK"}},
          "Cannot open packfile '" + name + "'!\n"};
}

Refusal lumpgrab_refusal(const std::string& what, const Files& files, const std::string& path,
                         const std::string& reason) {
  return {{what, files, "lumpgrab", {"PAK0.PAK", "-e", path}},
          "lumpgrab: refused '" + path + "': " + reason + "\n"};
}

void expect_refusals(const std::vector<Refusal>& refusals, bool ems = false) {
  std::vector<DosCase> cases;
  for (const Refusal& r : refusals) cases.push_back(r.run);
  const std::vector<DosResult> dos = fx::run_in_dosbox(cases, ems);
  ASSERT_EQ(dos.size(), refusals.size());
  for (std::size_t i = 0; i < refusals.size(); ++i) {
    const DosCase& c = refusals[i].run;
    SCOPED_TRACE(c.what);
    EXPECT_EQ(dos[i].out, c.program == "pakpeel" ? "PAKPEEL 1.01.\n" : "");
    EXPECT_EQ(dos[i].err, refusals[i].err);
    EXPECT_EQ(dos[i].status, 1);
    Files left = c.files;
    for (const auto& [path, contents] : c.files)
      if (path.find('/') != std::string::npos) left[path.substr(0, path.find('/'))] = "<dir>";
    EXPECT_EQ(fx::compare(left, dos[i].files), "");
    EXPECT_EQ(dos[i].bare_line_ends, 0);
  }
}

std::string file_reason(const std::string& level) {
  return "'" + level + "' would reach a file of another name";
}

// The names that DOS would cut or change, beside the files they would reach.
TEST(DosNames, ThatDosWouldChangeAreRefused) {
  const std::vector<std::string> names{"e1m1.bspx",    "longfilename.bsp", "longfilename2.bsp",
                                       "e1m1.bsp.bak", "e1m1.",            ".bsp",
                                       "e1+m1.bsp",    "e1[m1].bsp",       "caf\xe9.bsp"};
  std::vector<fx::PackMember> members;
  for (const std::string& name : names) members.push_back({"maps/" + name, "member " + name});
  members.push_back({"longdirectory/e1m1.bsp", "a map"});
  const std::string pack = fx::make_pack(members);
  // The files that DOS's 8.3 forms of the names reach.
  const Files beside{{"PAK0.PAK", pack}, {"E1M1.BSP", "the user's map"},
                     {"LONGFILE.BSP", "the user's other map"}};
  const Files in_maps{{"PAK0.PAK", pack}, {"MAPS/E1M1.BSP", "the user's map"},
                      {"MAPS/LONGFILE.BSP", "the user's other map"}};
  const Files pack_only{{"PAK0.PAK", pack}};

  std::vector<Refusal> refusals;
  for (const std::string& name : names) {
    refusals.push_back(pakpeel_refusal("pakpeel " + name, beside, name));
    refusals.push_back(
        lumpgrab_refusal("lumpgrab " + name, in_maps, "maps/" + name, file_reason(name)));
  }
  // Nothing is made on the way: not even the directory MAPS.
  refusals.push_back(lumpgrab_refusal("lumpgrab into a new MAPS", pack_only,
                                      "maps/longfilename.bsp", file_reason("longfilename.bsp")));
  refusals.push_back(lumpgrab_refusal("a directory level", pack_only, "longdirectory/e1m1.bsp",
                                      "'longdirectory' would reach a directory of another name"));
  expect_refusals(refusals);
}

// The names that DOS keeps: 8.3 at most, of the characters that DOS keeps;
// without EMS a driver's device name is a file too.
TEST(DosNames, ThatDosKeepsAreExtractedAsOnLinux) {
  const std::vector<std::string> names{"abcdefgh.ijk", "a",        "noext",
                                       "$#_~-@!'.(){", "x^&`}.-", "emmxxxx0"};
  std::vector<fx::PackMember> members;
  for (const std::string& name : names) members.push_back({"maps/" + name, "member " + name});
  members.push_back({"a-b_c/d~e.f", "in a directory"});
  const Files files{{"PAK0.PAK", fx::make_pack(members)}};
  std::vector<DosCase> cases;
  for (const std::string& name : names) {
    cases.push_back({"pakpeel " + name, files, "pakpeel", {"-x" + name, "PAK0.PAK"}});
    cases.push_back({"lumpgrab " + name, files, "lumpgrab", {"PAK0.PAK", "-e", "maps/" + name}});
  }
  cases.push_back({"lumpgrab a directory", files, "lumpgrab", {"PAK0.PAK", "-e", "a-b_c/d~e.f"}});
  fx::expect_as_on_linux(cases);
}

// LUMPGRAB.EXE writes a member first to a new file under a name that
// nothing holds, BASE.$$$ or else BASE.$01 and on: a file of that name
// stays, and a member that is itself named so is written over its file, as
// on Linux, where the temporary's name is another.
TEST(DosNames, LumpgrabTemporaryIsANewFile) {
  const std::string map = "a map from the pack", named = "a member named as a temporary";
  const std::string pack = fx::make_pack({{"maps/e1m2.bsp", map}, {"maps/e1m9.$$$", named}});
  std::vector<DosCase> cases{
      {"a member named as its own temporary", {{"PAK0.PAK", pack}, {"maps/e1m9.$$$", "mine"}},
       "lumpgrab", {"PAK0.PAK", "-e", "maps/e1m9.$$$"}},
      {"files that hold its first names",
       {{"PAK0.PAK", pack}, {"maps/e1m2.$$$", "mine"}, {"maps/e1m2.$01", "mine too"}},
       "lumpgrab", {"PAK0.PAK", "-e", "maps/e1m2.bsp"}},
  };
  const std::vector<DosResult> dos = fx::expect_as_on_linux(cases);
  ASSERT_EQ(dos.size(), cases.size());
  EXPECT_EQ(dos[0].files.at("MAPS/E1M9.$$$"), named);
  EXPECT_EQ(dos[1].files.at("MAPS/E1M2.$$$"), "mine");
  EXPECT_EQ(dos[1].files.at("MAPS/E1M2.$01"), "mine too");
  EXPECT_EQ(dos[1].files.at("MAPS/E1M2.BSP"), map);
}

// With EMS on, EMMXXXX0 is the driver's device in any letter case and with
// any extension: the open finds it, and the name is refused as the fixed
// device names are, nothing written to the device and no directory left.
TEST(DosNames, DriverDevicesAreRefused) {
  const Files files{{"PAK0.PAK", fx::make_pack({{"emmxxxx0", "to the driver"},
                                                {"EmmXXXX0.dat", "to the driver"},
                                                {"maps/emmxxxx0", "to the driver"},
                                                {"maps/EMMXXXX0.BSP", "to the driver"}})}};
  const std::vector<Refusal> refusals{
      pakpeel_refusal("pakpeel emmxxxx0", files, "emmxxxx0"),
      pakpeel_refusal("pakpeel with an extension", files, "EmmXXXX0.dat"),
      lumpgrab_refusal("lumpgrab emmxxxx0", files, "maps/emmxxxx0", "'emmxxxx0' names a device"),
      lumpgrab_refusal("lumpgrab with an extension", files, "maps/EMMXXXX0.BSP",
                       "'EMMXXXX0.BSP' names a device"),
  };
  expect_refusals(refusals, true);
}

// Each refusal of lumpgrab names its reason: a '\' is no separator in a
// member's path, a device name is a device, and only a path that climbs or
// starts elsewhere fails to stay below the current directory. Of several
// causes, a '\' is named first, then a ':', then the first level at fault.
TEST(DosNames, LumpgrabNamesTheReasonOfEachRefusal) {
  const Files files{{"PAK0.PAK", fx::make_pack({{"maps/e1m1.bsp", "a map"},
                                                {"maps\\e1m1.bsp", "a map"},
                                                {"nul/e1m1.bsp", "x"},
                                                {"maps/con.bsp", "y"},
                                                {"Clock$.dat", "z"}})}};
  const std::string stays_below = "it must stay below the current directory";
  const std::vector<Refusal> refusals{
      lumpgrab_refusal("a backslash", files, "maps\\e1m1.bsp",
                       "a member's path separates its levels with '/'"),
      lumpgrab_refusal("a backslash first", files, "\\maps/e1m1.bsp",
                       "a member's path separates its levels with '/'"),
      lumpgrab_refusal("a device as a directory", files, "nul/e1m1.bsp", "'nul' names a device"),
      lumpgrab_refusal("a device as the file", files, "maps/con.bsp", "'con.bsp' names a device"),
      lumpgrab_refusal("the clock", files, "Clock$.dat", "'Clock$.dat' names a device"),
      lumpgrab_refusal("a parent level", files, "../e1m1.bsp", stays_below),
      lumpgrab_refusal("from the root", files, "/maps/e1m1.bsp", stays_below),
      lumpgrab_refusal("a drive", files, "C:e1m1.bsp", stays_below),
      lumpgrab_refusal("a parent level before a device", files, "../nul", stays_below),
      lumpgrab_refusal("a device before a parent level", files, "nul/../e1m1.bsp",
                       "'nul' names a device"),
      lumpgrab_refusal("a drive before a device", files, "C:nul", stays_below),
      lumpgrab_refusal("a backslash after a device", files, "nul/maps\\e1m1.bsp",
                       "a member's path separates its levels with '/'"),
  };
  expect_refusals(refusals);
}

}  // namespace
