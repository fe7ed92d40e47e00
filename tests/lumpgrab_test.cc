// End-to-end tests of lumpgrab: it runs in the "id1" directory of a scratch
// directory, so a snapshot of the scratch directory also shows anything
// written above the current directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bytes.h"
#include "e2e.h"
#include "fixture_pack.h"

namespace {

using Files = std::map<std::string, std::string>;

const char kUsage[] =
    "usage: lumpgrab PACKFILE -e PATH\n"
    "Extracts the member PATH of the PACK archive PACKFILE to PATH below the\n"
    "current directory. Letter case is ignored in the member's name and in the\n"
    "last level of PACKFILE.\n";

// Distinct, recognisable bytes for each seed.
std::string data(std::size_t size, unsigned seed) {
  std::string out(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (char& c : out) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return out;
}

// Lays out `before` below a new "id1" in `dir` and sets `expected` to what
// the scratch directory must hold once lumpgrab has added `added` there.
void lay_out(const fx::TempDir& dir, const Files& before, const Files& added, Files* expected) {
  ASSERT_EQ(mkdir((dir / "id1").c_str(), 0755), 0);
  for (const auto& [path, bytes] : before) fx::write_file(dir / ("id1/" + path), bytes);
  *expected = fx::snapshot(dir.path());
  for (const auto& [path, bytes] : added) (*expected)["id1/" + path] = bytes;
}

class Lumpgrab : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(mkdir((tmp_ / "id1").c_str(), 0755), 0); }

  std::string at(const std::string& relative) const { return tmp_ / ("id1/" + relative); }
  void put(const std::string& relative, const std::string& bytes) {
    fx::write_file(at(relative), bytes);
  }
  Files files() const { return fx::snapshot(tmp_.path()); }

  fx::RunResult grab(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {fx::tool("lumpgrab")};
    argv.insert(argv.end(), args.begin(), args.end());
    return fx::run(tmp_ / "id1", argv);
  }

  // Runs lumpgrab expecting a refusal with `message` that leaves every file
  // as it was.
  void expect_refusal(const std::vector<std::string>& args, const std::string& message) {
    const Files before = files();
    const fx::RunResult r = grab(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, message);
    EXPECT_EQ(files(), before);
  }

  fx::TempDir tmp_;
};

// Extractions that succeed: each case lays out its id1 directory, runs
// lumpgrab once for each member asked for, and must leave the files it had
// with the members added.
TEST(LumpgrabExtracts, WritesEachMemberUnderThePathAskedFor) {
  const std::string map = data(40000, 1), small = data(90, 1);
  const std::string older = data(500, 1), sound = data(700, 2), first = data(100, 1);
  const auto data_at = static_cast<std::int32_t>(fx::kPackHeaderSize + 2 * fx::kPackEntrySize);
  struct Run {
    std::string path;
    std::string out;
  };
  struct Case {
    const char* what;
    Files before;  // below id1
    std::vector<Run> runs;
    Files added;   // below id1, directories included
  };
  const std::vector<Case> cases = {
      {"into a new directory, more than one copy block",
       {{"PAK0.PAK", fx::make_pack({{"gfx/pop.lmp", data(256, 2)},
                                    {"maps/e1m1.bsp", map},
                                    {"maps/e1m2.bsp", data(300, 3)}})}},
       {{"maps/e1m1.bsp", "Extracted 'maps/e1m1.bsp' (40000 bytes)\n"}},
       {{"maps", "<dir>"}, {"maps/e1m1.bsp", map}}},
      {"over an existing file, and into deep new levels",
       {{"PAK0.PAK",
         fx::make_pack({{"maps/e1m1.bsp", older}, {"sound/ambience/wind2.wav", sound}})},
        {"maps/e1m1.bsp", "an older map"},
        {"maps/e1m2.bsp", "a neighbour"}},
       {{"maps/e1m1.bsp", "Extracted 'maps/e1m1.bsp' (500 bytes)\n"},
        {"sound/ambience/wind2.wav", "Extracted 'sound/ambience/wind2.wav' (700 bytes)\n"}},
       {{"maps/e1m1.bsp", older},
        {"sound", "<dir>"},
        {"sound/ambience", "<dir>"},
        {"sound/ambience/wind2.wav", sound}}},
      // The first entry whose name matches in any letter case is taken, and
      // it is written under the path as asked for.
      {"the member's name in any letter case",
       {{"PAK0.PAK", fx::make_pack({{"MAPS/E1M1.BSP", first}, {"maps/e1m1.bsp", data(200, 2)}})}},
       {{"Maps/e1M1.bsp", "Extracted 'Maps/e1M1.bsp' (100 bytes)\n"}},
       {{"Maps", "<dir>"}, {"Maps/e1M1.bsp", first}}},
      // The temporary file is a new one under a name that nothing holds:
      // files that hold its first names stay as they were.
      {"beside files named as its temporary file",
       {{"PAK0.PAK", fx::make_pack({{"maps/e1m1.bsp", first}})},
        {"maps/e1m1.bsp.lumpgrab-part", "the user's first"},
        {"maps/e1m1.bsp.lumpgrab-part1", "the user's second"}},
       {{"maps/e1m1.bsp", "Extracted 'maps/e1m1.bsp' (100 bytes)\n"}},
       {{"maps/e1m1.bsp", first}}},
      // Directory first, data last: members that end exactly at the end of
      // the file.
      {"members that end at the end of the file",
       {{"PAK0.PAK", fx::pack_header("PACK", fx::kPackHeaderSize, 2 * fx::kPackEntrySize) +
                         fx::pack_entry("maps/e1m1.bsp", data_at, 90) +
                         fx::pack_entry("maps/empty.bsp", data_at + 90, 0) + small}},
       {{"maps/e1m1.bsp", "Extracted 'maps/e1m1.bsp' (90 bytes)\n"},
        {"maps/empty.bsp", "Extracted 'maps/empty.bsp' (0 bytes)\n"}},
       {{"maps", "<dir>"}, {"maps/e1m1.bsp", small}, {"maps/empty.bsp", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fx::TempDir dir;
    Files expected;
    ASSERT_NO_FATAL_FAILURE(lay_out(dir, c.before, c.added, &expected));

    for (const Run& run : c.runs) {
      SCOPED_TRACE(run.path);
      const fx::RunResult r =
          fx::run(dir / "id1", {fx::tool("lumpgrab"), "PAK0.PAK", "-e", run.path});
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, run.out);
      EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(fx::compare(expected, fx::snapshot(dir.path())), "");
  }
}

// A pack over 2 GiB (sparse, so that it costs no disk), its member just
// below the 2 GiB mark: its size needs a 64-bit file offset, which a 32-bit
// build has only with large-file support. The pack is checked apart, so
// that the snapshot does not read it.
TEST_F(Lumpgrab, ExtractsFromAPackOverTwoGiB) {
  const std::string map = data(90, 1);
  const std::int32_t map_at = INT32_MAX - 99;
  const std::string head = fx::pack_header("PACK", fx::kPackHeaderSize, fx::kPackEntrySize) +
                           fx::pack_entry("maps/e1m1.bsp", map_at, 90);
  const off_t pack_size = (off_t{1} << 31) + 4096;
  {
    std::ofstream pack(at("PAK0.PAK"), std::ios::binary);
    pack << head;
    pack.seekp(map_at);
    pack << map;
  }
  ASSERT_EQ(truncate(at("PAK0.PAK").c_str(), pack_size), 0);

  const fx::RunResult r = grab({"PAK0.PAK", "-e", "maps/e1m1.bsp"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Extracted 'maps/e1m1.bsp' (90 bytes)\n");
  EXPECT_EQ(r.err, "");

  struct stat st;
  ASSERT_EQ(stat(at("PAK0.PAK").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, pack_size);
  std::string start(head.size(), '\0');
  std::ifstream(at("PAK0.PAK"), std::ios::binary)
      .read(&start[0], static_cast<std::streamsize>(start.size()));
  EXPECT_EQ(start, head);
  std::remove(at("PAK0.PAK").c_str());
  EXPECT_EQ(files(), (Files{{"id1", "<dir>"}, {"id1/maps", "<dir>"}, {"id1/maps/e1m1.bsp", map}}));
}

// A game directory copied from a CD: upper-case directories and maps, and a
// pack holding the eighth map under a lower-case name.
TEST_F(Lumpgrab, WritesIntoExistingDirectoriesOfAnyLetterCase) {
  const std::string map = data(3000, 8), wind = data(500, 9);
  for (int i = 1; i <= 7; ++i) put("MAPS/E1M" + std::to_string(i) + ".BSP", data(100, i));
  put("SOUND/README.TXT", "sounds");
  put("PAK0.PAK", fx::make_pack({{"maps/e1m8.bsp", map}, {"sound/ambience/wind2.wav", wind}}));
  Files expected = files();
  expected["id1/MAPS/e1m8.bsp"] = map;
  expected["id1/SOUND/ambience"] = "<dir>";
  expected["id1/SOUND/ambience/wind2.wav"] = wind;

  const fx::RunResult r = grab({"PAK0.PAK", "-e", "maps/e1m8.bsp"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Extracted 'maps/e1m8.bsp' (3000 bytes)\n");
  EXPECT_EQ(r.err, "");
  const fx::RunResult deep = grab({"PAK0.PAK", "-e", "sound/ambience/wind2.wav"});
  EXPECT_EQ(deep.status, 0);
  EXPECT_EQ(deep.out, "Extracted 'sound/ambience/wind2.wav' (500 bytes)\n");
  EXPECT_EQ(files(), expected);
}

// Of several directories that match a level, the one spelt exactly wins,
// then the first in byte order; a file of a matching name does not count.
TEST(LumpgrabLetterCase, ChoosesAmongMatchingDirectories) {
  if (fx::windows()) GTEST_SKIP() << "Windows holds one name in all its letter cases";
  const std::string pack = fx::make_pack({{"maps/e1m8.bsp", "map"}});
  struct Case {
    const char* what;
    Files before;  // below id1, besides PAK0.PAK
    Files added;
  };
  const std::vector<Case> cases = {
      {"exact spelling first", {{"Maps/a", ""}, {"MAPS/a", ""}, {"maps/a", ""}},
       {{"maps/e1m8.bsp", "map"}}},
      {"then byte order", {{"Maps/a", ""}, {"MAPS/a", ""}, {"mAPS/a", ""}},
       {{"MAPS/e1m8.bsp", "map"}}},
      {"an exact file does not count", {{"maps", "a file"}, {"Maps/a", ""}},
       {{"Maps/e1m8.bsp", "map"}}},
      {"nor one in another case", {{"MAPS", "a file"}, {"Maps/a", ""}},
       {{"Maps/e1m8.bsp", "map"}}},
      {"only files match: the level is made", {{"MAPS", "a file"}},
       {{"maps", "<dir>"}, {"maps/e1m8.bsp", "map"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fx::TempDir dir;
    Files before = c.before;
    before["PAK0.PAK"] = pack;
    Files expected;
    ASSERT_NO_FATAL_FAILURE(lay_out(dir, before, c.added, &expected));

    const fx::RunResult r =
        fx::run(dir / "id1", {fx::tool("lumpgrab"), "PAK0.PAK", "-e", "maps/e1m8.bsp"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Extracted 'maps/e1m8.bsp' (3 bytes)\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(fx::compare(expected, fx::snapshot(dir.path())), "");
  }
}

TEST_F(Lumpgrab, FindsPackInAnyLetterCaseOfItsLastLevel) {
  put("pak0.pak", fx::make_pack({{"maps/e1m1.bsp", "lower"}}));
  put("Paks/Pak1.Pak", fx::make_pack({{"maps/e1m2.bsp", "nested"}}));

  EXPECT_EQ(grab({"PAK0.PAK", "-e", "maps/e1m1.bsp"}).status, 0);
  EXPECT_EQ(grab({"Paks/PAK1.PAK", "-e", "maps/e1m2.bsp"}).status, 0);
  EXPECT_EQ(fx::read_file(at("maps/e1m1.bsp")), "lower");
  EXPECT_EQ(fx::read_file(at("maps/e1m2.bsp")), "nested");
}

TEST_F(Lumpgrab, ExactPackNameWinsOverOtherCase) {
  put("pak0.pak", fx::make_pack({{"maps/e1m1.bsp", "lower"}}));
  put("PAK0.PAK", fx::make_pack({{"maps/e1m1.bsp", "upper"}}));
  put("Pak0.Pak", fx::make_pack({{"maps/e1m1.bsp", "mixed"}}));

  for (const std::string name : {"PAK0.PAK", "pak0.pak", "Pak0.Pak"}) {
    ASSERT_EQ(grab({name, "-e", "maps/e1m1.bsp"}).status, 0) << name;
    const std::string expected = name == "PAK0.PAK" ? "upper" : name == "pak0.pak" ? "lower" : "mixed";
    EXPECT_EQ(fx::read_file(at("maps/e1m1.bsp")), expected) << name;
  }
}

// The pack holds a member under each refused name, so only the path check
// stands between it and a file outside the current directory.
// A '\\' has a message of its own on every platform, whatever else the path
// holds: it is no separator in a member's path.
TEST_F(Lumpgrab, RefusesPathsThatLeaveCurrentDirectory) {
  const std::string leaves = "it must stay below the current directory";
  const std::string backslash = "a member's path separates its levels with '/'";
  const std::vector<std::pair<std::string, std::string>> paths = {
      {tmp_ / "escaped.bsp", leaves}, {"/e1m1.bsp", leaves}, {"/", leaves},  // absolute
      {"c:e1m1.bsp", leaves}, {"C:/maps/e1m1.bsp", leaves}, {"maps/e1m1.bsp:x", leaves},  // colon
      {"../e1m1.bsp", leaves}, {"maps/../../e1m1.bsp", leaves}, {"maps/..", leaves},  // up
      {"..\\e1m1.bsp", backslash}, {"maps\\e1m1.bsp", backslash},                     // backslash
      {"C:\\e1m1.bsp", backslash}, {"../maps\\e1m1.bsp", backslash},
      {"", leaves}, {"maps/", leaves}, {"maps//e1m1.bsp", leaves},  // empty
      {"./e1m1.bsp", leaves}, {"maps/./e1m1.bsp", leaves}};         // "."
  std::vector<fx::PackMember> members;
  for (const auto& [p, reason] : paths) members.push_back({p, "escaped"});
  put("PAK0.PAK", fx::make_pack(members));

  for (const auto& [p, reason] : paths) {
    SCOPED_TRACE(p);
    expect_refusal({"PAK0.PAK", "-e", p}, "lumpgrab: refused '" + p + "': " + reason + "\n");
  }
}

// Names that Windows keeps for devices are ordinary elsewhere (the Windows
// refusal is tested in device_names_test.cc).
TEST_F(Lumpgrab, ExtractsWindowsDeviceNamesOnPosix) {
  if (fx::windows()) GTEST_SKIP() << "Windows reserves these names for devices";
  const std::vector<std::string> paths = {"sound/nul", "nul.txt/e1m1.bsp", "maps/Con.bsp", "aux.",
                                          "gfx/CONIN$", "com0", "maps/lpt\xB3"};
  std::vector<fx::PackMember> members;
  for (const std::string& p : paths) members.push_back({p, "bytes of " + p});
  put("PAK0.PAK", fx::make_pack(members));
  Files expected = files();
  for (const std::string& p : paths) {
    SCOPED_TRACE(p);
    const fx::RunResult r = grab({"PAK0.PAK", "-e", p});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    expected["id1/" + p] = "bytes of " + p;
  }
  expected["id1/sound"] = expected["id1/nul.txt"] = expected["id1/maps"] = expected["id1/gfx"] =
      "<dir>";
  EXPECT_EQ(files(), expected);
}

// The member's file, or the temporary file it is written to first, is the
// pack itself by some path: refused before anything is made, the pack
// unchanged.
TEST(LumpgrabOwnPack, RefusesToWriteOverThePack) {
  const std::string pack =
      fx::make_pack({{"PAK0.PAK", "a"}, {"paks/PAK0.PAK", "b"}, {"maps/e1m1.pak", "c"},
                     {"here/PAK0.PAK", "d"}, {"link.pak", "e"}, {"hard.pak", "f"},
                     {"e1m1.bsp", "g"}});
  auto itself = [](const std::string& path) {
    return "lumpgrab: refused '" + path + "': it is the archive itself\n";
  };
  struct Case {
    const char* what;
    std::string at;  // where the pack lies, below id1
    std::vector<std::string> args;
    std::string err;
    Files symbolic = {};  // link -> its target, below id1
    std::vector<std::string> hard = {};  // links to the pack, below id1
  };
  const std::vector<Case> cases = {
      {"its own name", "PAK0.PAK", {"PAK0.PAK", "-e", "PAK0.PAK"}, itself("PAK0.PAK")},
      {"the pack by another path", "PAK0.PAK", {"./PAK0.PAK", "-e", "PAK0.PAK"},
       itself("PAK0.PAK")},
      {"the pack found in another letter case", "PAK0.PAK", {"pak0.pak", "-e", "PAK0.PAK"},
       itself("PAK0.PAK")},
      {"in a directory", "paks/PAK0.PAK", {"paks/PAK0.PAK", "-e", "paks/PAK0.PAK"},
       itself("paks/PAK0.PAK")},
      {"in a directory of another letter case", "MAPS/e1m1.pak",
       {"MAPS/e1m1.pak", "-e", "maps/e1m1.pak"}, itself("maps/e1m1.pak")},
      {"through a symbolic link to the directory", "PAK0.PAK", {"PAK0.PAK", "-e", "here/PAK0.PAK"},
       itself("here/PAK0.PAK"), {{"here", "."}}},
      {"a symbolic link to the pack", "PAK0.PAK", {"PAK0.PAK", "-e", "link.pak"},
       itself("link.pak"), {{"link.pak", "PAK0.PAK"}}},
      {"a hard link to the pack", "PAK0.PAK", {"PAK0.PAK", "-e", "hard.pak"}, itself("hard.pak"),
       {}, {"hard.pak"}},
      {"the member's temporary file", "e1m1.bsp.lumpgrab-part",
       {"e1m1.bsp.lumpgrab-part", "-e", "e1m1.bsp"},
       "lumpgrab: refused 'e1m1.bsp': its temporary file 'e1m1.bsp.lumpgrab-part' is the "
       "archive\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fx::TempDir dir;
    fx::write_file(dir / ("id1/" + c.at), pack);
    for (const auto& [path, target] : c.symbolic)
      ASSERT_EQ(symlink(target.c_str(), (dir / ("id1/" + path)).c_str()), 0) << path;
    for (const std::string& path : c.hard)
      ASSERT_EQ(link((dir / ("id1/" + c.at)).c_str(), (dir / ("id1/" + path)).c_str()), 0) << path;
    const Files before = fx::snapshot(dir.path());

    std::vector<std::string> argv = {fx::tool("lumpgrab")};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const fx::RunResult r = fx::run(dir / "id1", argv);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(fx::read_file(dir / ("id1/" + c.at)), pack);
    EXPECT_EQ(fx::compare(before, fx::snapshot(dir.path())), "");
  }
}

// Where the file system ignores letter case (and, on Windows, trailing
// dots), another spelling of the pack's name is the pack; elsewhere it is a
// file of its own, which is written.
TEST_F(Lumpgrab, OtherSpellingIsThePackOnlyWhereCaseIsIgnored) {
  const std::string pack = fx::make_pack({{"PAK0.PAK", "member"}, {"PAK0.PAK.", "dotted"}});
  put("PAK0.PAK", pack);
  for (const std::string path : {"pak0.pak", "Pak0.Pak", "PAK0.PAK."}) {
    SCOPED_TRACE(path);
    if (fx::windows()) {
      expect_refusal({"PAK0.PAK", "-e", path},
                     "lumpgrab: refused '" + path + "': it is the archive itself\n");
      continue;
    }
    Files expected = files();
    expected["id1/" + path] = path == "PAK0.PAK." ? "dotted" : "member";
    const fx::RunResult r = grab({"PAK0.PAK", "-e", path});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(files(), expected);
    ASSERT_EQ(std::remove(at(path).c_str()), 0);
  }
}

TEST_F(Lumpgrab, RefusesBrokenPacksAndMissingMembers) {
  const std::string good = fx::make_pack({{"maps/e1m1.bsp", data(100, 1)}});
  const std::int32_t good_size = static_cast<std::int32_t>(good.size());
  const std::int32_t entry_at = good_size - static_cast<std::int32_t>(fx::kPackEntrySize);
  const std::string header_rest = good.substr(4);
  // `good` with its one entry's position and size replaced.
  auto with_member = [&](std::int32_t position, std::int32_t size) {
    std::string pack = good;
    fx::set_i32(pack, static_cast<std::size_t>(entry_at) + fx::kPackNameSize, position);
    fx::set_i32(pack, static_cast<std::size_t>(entry_at) + fx::kPackNameSize + 4, size);
    return pack;
  };
  auto with_directory = [&](std::int32_t offset, std::int32_t length) {
    return fx::pack_header("PACK", offset, length) + good.substr(fx::kPackHeaderSize);
  };
  const std::string not_pack = "lumpgrab: 'PAK0.PAK' is not a PACK archive\n";
  const std::string outside = "lumpgrab: the directory of 'PAK0.PAK' lies outside the file\n";
  const std::string past_end = "lumpgrab: member 'maps/e1m1.bsp' runs past the end of 'PAK0.PAK'\n";
  const std::string negative = "lumpgrab: member 'maps/e1m1.bsp' has a negative position or size\n";

  struct Case {
    const char* what;
    std::string file;  // written as PAK0.PAK, or "pak0.pak" when `lower`
    std::string err;
    bool lower = false;
  };
  const std::vector<Case> cases = {
      {"empty file", "", not_pack},
      {"short header", good.substr(0, fx::kPackHeaderSize - 1), not_pack},
      {"wrong magic", "PACX" + header_rest, not_pack},
      {"lower-case magic", "pack" + header_rest, not_pack},
      // Windows opens the name as given, whatever the case on disk.
      {"found in other case", "PACX" + header_rest,
       fx::windows() ? not_pack : "lumpgrab: 'pak0.pak' is not a PACK archive\n", true},
      {"directory past end", with_directory(entry_at + 1, fx::kPackEntrySize), outside},
      {"negative directory offset", with_directory(-64, fx::kPackEntrySize), outside},
      {"negative directory length", with_directory(entry_at, -64), outside},
      {"no such member", fx::make_pack({{"maps/e1m2.bsp", "x"}, {"maps/e1m1.bsp.old", "x"}}),
       "lumpgrab: no member 'maps/e1m1.bsp' in 'PAK0.PAK'\n"},
      {"member one byte past end", with_member(good_size - 99, 100), past_end},
      {"member starts past end", with_member(good_size + 1, 0), past_end},
      {"negative position", with_member(-1, 100), negative},
      {"negative size", with_member(fx::kPackHeaderSize, -1), negative},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = c.lower ? "pak0.pak" : "PAK0.PAK";
    fx::write_file(tmp_ / ("id1/" + name), c.file);
    expect_refusal({"PAK0.PAK", "-e", "maps/e1m1.bsp"}, c.err);
    ASSERT_EQ(std::remove((tmp_ / ("id1/" + name)).c_str()), 0);
  }
}

TEST_F(Lumpgrab, RefusesMissingOrUnreadablePack) {
  expect_refusal({"PAK0.PAK", "-e", "maps/e1m1.bsp"}, "lumpgrab: cannot find 'PAK0.PAK'\n");
  expect_refusal({"PAKS/PAK0.PAK", "-e", "maps/e1m1.bsp"}, "lumpgrab: cannot find 'PAKS/PAK0.PAK'\n");
  put("PAK0.PAK/inside", "a directory, not a pack");
  // Linux opens a directory and fails to read it; Windows does not open it.
  expect_refusal({"PAK0.PAK", "-e", "maps/e1m1.bsp"},
                 fx::windows() ? "lumpgrab: cannot open 'PAK0.PAK'\n"
                               : "lumpgrab: cannot read 'PAK0.PAK'\n");
}

// A write that fails at any stage leaves nothing new: no file under the
// member's name, no temporary, no directory made for it.
TEST_F(Lumpgrab, FailedWriteLeavesNoPartialFile) {
  put("PAK0.PAK", fx::make_pack({{"maps/e1m1.bsp", data(40000, 1)}, {"maps/e1m2.bsp", data(100, 2)}}));

  put("maps", "a file where the directory should be");
  expect_refusal({"PAK0.PAK", "-e", "maps/e1m1.bsp"}, "lumpgrab: cannot create directory 'maps'\n");
  ASSERT_EQ(std::remove(at("maps").c_str()), 0);

  // The data is written, but cannot be renamed onto a directory.
  put("maps/e1m1.bsp/inside", "a directory where the map should be");
  expect_refusal({"PAK0.PAK", "-e", "maps/e1m1.bsp"}, "lumpgrab: cannot write 'maps/e1m1.bsp'\n");
}

// A file size limit of 8 blocks stops the write part way through a large
// member, and leaves nothing new; a small member fits under the same limit.
// Each scenario runs in a directory of its own.
TEST(LumpgrabFileSizeLimit, StopsTheWriteAndLeavesNoPartialFile) {
  if (fx::windows()) GTEST_SKIP() << "a file size limit is a POSIX shell's";
  const std::string maps =
      fx::make_pack({{"maps/e1m1.bsp", data(40000, 1)}, {"maps/e1m2.bsp", data(100, 2)}});
  const std::string sounds = fx::make_pack({{"sound/ambience/wind2.wav", data(40000, 3)}});
  struct Case {
    const char* what;
    Files before;  // below id1
    std::string path;
    int status;
    std::string out;
    std::string err;
    Files added;  // below id1
  };
  const std::vector<Case> cases = {
      {"a large member", {{"PAK0.PAK", maps}}, "maps/e1m1.bsp", 1, "",
       "lumpgrab: cannot write 'maps/e1m1.bsp'\n", {}},
      // A level made inside an existing directory of another letter case
      // goes again; the directory stays.
      {"a level made in a directory of another letter case",
       {{"PAK0.PAK", sounds}, {"SOUND/README.TXT", "sounds"}}, "sound/ambience/wind2.wav", 1, "",
       "lumpgrab: cannot write 'sound/ambience/wind2.wav'\n", {}},
      // Nor does it spoil the map that was there before.
      {"over an older map", {{"PAK0.PAK", maps}, {"maps/e1m1.bsp", "an older map"}},
       "maps/e1m1.bsp", 1, "", "lumpgrab: cannot write 'maps/e1m1.bsp'\n", {}},
      {"a small member fits", {{"PAK0.PAK", maps}}, "maps/e1m2.bsp", 0,
       "Extracted 'maps/e1m2.bsp' (100 bytes)\n", "",
       {{"maps", "<dir>"}, {"maps/e1m2.bsp", data(100, 2)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fx::TempDir dir;
    Files expected;
    ASSERT_NO_FATAL_FAILURE(lay_out(dir, c.before, c.added, &expected));

    const fx::RunResult r =
        fx::run(dir / "id1", {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 8; exec \"$0\" \"$@\"",
                              fx::tool("lumpgrab"), "PAK0.PAK", "-e", c.path});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(fx::compare(expected, fx::snapshot(dir.path())), "");
  }
}

// Started with standard descriptors closed, lumpgrab must not let the pack
// or the member's file take their numbers. Without the guard they would
// (the pack 0, the member's temporary file 1 when 0 and 1 are closed), and
// still nothing could be corrupted: the pack is open for reading only, and
// lumpgrab writes its one message, of success or failure, only after the
// member's file is closed (and, on a failure, removed). So these cases pass
// with the guard undone too; what they pin is that order, the last one
// with a message that follows a member file written in full: written while
// that file was open, on descriptor 1 or 2, the message would land in it.
TEST_F(Lumpgrab, RunsWithStandardDescriptorsClosed) {
  if (fx::windows()) GTEST_SKIP() << "Wine starts programs with standard descriptors of its own";
  const std::string map = data(40000, 1);
  // A member whose place a directory holds: its file is written whole, then
  // cannot be renamed into place.
  const std::string pack = fx::make_pack({{"maps/e1m1.bsp", map}, {"maps/dir.bsp", map}});
  put("PAK0.PAK", pack);
  put("maps/dir.bsp/keep", "");
  struct Case {
    std::vector<int> closed;
    std::string path;
    int status;
    std::string out;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{0, 1, 2}, "maps/e1m1.bsp", 0, "", ""},
      {{0, 2}, "maps/e1m1.bsp", 0, "Extracted 'maps/e1m1.bsp' (40000 bytes)\n", ""},
      {{0, 1}, "maps/missing.bsp", 1, "", "lumpgrab: no member 'maps/missing.bsp' in 'PAK0.PAK'\n"},
      {{0, 1}, "maps/dir.bsp", 1, "", "lumpgrab: cannot write 'maps/dir.bsp'\n"},
  };
  const Files expected = {{"id1", "<dir>"},
                          {"id1/PAK0.PAK", pack},
                          {"id1/maps", "<dir>"},
                          {"id1/maps/dir.bsp", "<dir>"},
                          {"id1/maps/dir.bsp/keep", ""},
                          {"id1/maps/e1m1.bsp", map}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " with " + ::testing::PrintToString(c.closed) + " closed");
    const fx::RunResult r = fx::run_with(
        tmp_ / "id1", {fx::tool("lumpgrab"), "PAK0.PAK", "-e", c.path}, fx::RunSetup{false, c.closed});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(files(), expected);
  }
}

// A read of the pack that fails ends the run with status 1 and no member's
// file, whether it is the header's, a directory entry's or one of the
// member's blocks: every read of the pack that asks for its byte at `at`
// or a later one fails (see tests/support/read_fails.cc).
TEST_F(Lumpgrab, ReadErrorLeavesNoFile) {
  if (fx::windows()) GTEST_SKIP() << "a preloaded library reaches the Linux programs only";
  const std::string map = data(40000, 1);
  const std::string pack = fx::make_pack({{"maps/e1m1.bsp", map}});
  put("PAK0.PAK", pack);
  const Files before = files();
  const auto directory = static_cast<std::size_t>(fx::get_i32(pack, 4));
  const auto member = static_cast<std::size_t>(fx::get_i32(pack, directory + 56));
  // The header, the directory's entry, the member's first block, its last.
  for (std::size_t at : {std::size_t{0}, directory, member, member + map.size() - 1}) {
    SCOPED_TRACE("reads failing from byte " + std::to_string(at));
    std::vector<fx::EnvChange> env = fx::preload(READ_FAILS_PATH);
    env.push_back({"READ_FAILS_FILE", "PAK0.PAK"});
    env.push_back({"READ_FAILS_AT", std::to_string(at)});
    const fx::RunResult r =
        fx::run(tmp_ / "id1", {fx::tool("lumpgrab"), "PAK0.PAK", "-e", "maps/e1m1.bsp"}, env);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "lumpgrab: cannot read 'PAK0.PAK'\n");
    EXPECT_EQ(files(), before);
  }
}

// A directory read that fails is no end of the directory: the names read
// until then might miss a spelling that comes first, so lumpgrab refuses,
// naming the directory, wherever it would have to read one, and before it
// makes anything. A name spelt exactly needs no directory read. The
// preloaded library fails every directory stream at its end.
TEST(LumpgrabLetterCase, UnreadableDirectoryFindsNoOtherSpelling) {
  if (fx::windows()) GTEST_SKIP() << "a preloaded library reaches the Linux programs only";
  const std::string pack = fx::make_pack({{"maps/e1m8.bsp", "map"}, {"maps/sub/x.bsp", "deep"}});
  struct Case {
    const char* what;
    Files before;  // below id1, besides the pack
    std::string pack_file, pack_arg, member;
    std::string err;  // empty: the member is extracted, as `added`
    Files added = {};
  };
  const std::vector<Case> cases = {
      {"every name spelt as on disk", {{"maps/a", ""}}, "PAK0.PAK", "PAK0.PAK", "maps/e1m8.bsp",
       "", {{"maps/e1m8.bsp", "map"}}},
      {"a directory to be made", {}, "PAK0.PAK", "PAK0.PAK", "maps/e1m8.bsp",
       "lumpgrab: cannot read directory '.'\n"},
      {"a directory in another case", {{"MAPS/a", ""}}, "PAK0.PAK", "PAK0.PAK", "maps/e1m8.bsp",
       "lumpgrab: cannot read directory '.'\n"},
      {"one level down", {{"maps/SUB/a", ""}}, "PAK0.PAK", "PAK0.PAK", "maps/sub/x.bsp",
       "lumpgrab: cannot read directory 'maps'\n"},
      {"the pack in another case", {}, "pak0.pak", "PAK0.PAK", "maps/e1m8.bsp",
       "lumpgrab: cannot read directory '.'\n"},
      {"the pack in another case in a directory", {}, "quake/pak0.pak", "quake/PAK0.PAK",
       "maps/e1m8.bsp", "lumpgrab: cannot read directory 'quake'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fx::TempDir dir;
    Files before = c.before;
    before[c.pack_file] = pack;
    Files expected;
    ASSERT_NO_FATAL_FAILURE(lay_out(dir, before, c.added, &expected));

    const fx::RunResult r = fx::run(dir / "id1", {fx::tool("lumpgrab"), c.pack_arg, "-e", c.member},
                                    fx::preload(READDIR_FAILS_PATH));
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
    EXPECT_EQ(r.out, c.err.empty() ? "Extracted '" + c.member + "' (3 bytes)\n" : "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(fx::compare(expected, fx::snapshot(dir.path())), "");
  }
}

TEST_F(Lumpgrab, PrintsUsageForAnyOtherCommandLine) {
  put("PAK0.PAK", fx::make_pack({{"maps/e1m1.bsp", "map"}}));
  const std::vector<std::vector<std::string>> command_lines = {
      {},
      {"PAK0.PAK"},
      {"PAK0.PAK", "-e"},
      {"PAK0.PAK", "maps/e1m1.bsp"},
      {"PAK0.PAK", "-E", "maps/e1m1.bsp"},
      {"PAK0.PAK", "-x", "maps/e1m1.bsp"},
      {"-e", "PAK0.PAK", "maps/e1m1.bsp"},
      {"PAK0.PAK", "-e", "maps/e1m1.bsp", "extra"},
      {"PAK0.PAK", "-e", "maps/e1m1.bsp", "-e", "maps/e1m1.bsp"},
      {"--help"},
  };
  for (const auto& args : command_lines) {
    SCOPED_TRACE(::testing::PrintToString(args));
    expect_refusal(args, kUsage);
  }
}

}  // namespace
