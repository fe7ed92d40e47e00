// texglean end to end: missing maps pulled out of the pack by the unpacker,
// run through the command interpreter.
#include <gtest/gtest.h>

#include "pack.h"
#include "texglean_support.h"

namespace {

using Files = std::map<std::string, std::string>;

// A command interpreter stand-in: it records how it was called, then does
// what the unpacker would have done if the map is in its stash, and writes
// the unpacker's output into NULL as the redirection would.
const char kRecorder[] =
    "#!/bin/sh\n"
    "printf '%s|%s\\n' \"$1\" \"$2\" >> \"$LOG\"\n"
    "set -- $2\n"
    "if [ -f \"$STASH/$4\" ]; then mkdir -p maps && cp \"$STASH/$4\" \"$4\"; fi\n"
    "echo unpacked > NULL\n";

struct Interpreter {
  fx::TempDir bin;
  std::string log() const { return fx::path_exists(bin / "log") ? fx::read_file(bin / "log") : ""; }
  std::vector<fx::EnvChange> env() const {
    return {{"COMSPEC", bin / "comspec"}, {"LOG", bin / "log"}, {"STASH", bin.path()}};
  }
  Interpreter() { fx::write_file(bin / "comspec", kRecorder, true); }
  void stash(int number, const std::string& bytes) { fx::write_file(bin / tg::map_path(number), bytes); }
};

std::vector<fx::MapSpec> small_maps() {
  std::vector<fx::MapSpec> specs(8);
  for (int i = 0; i < 8; ++i) specs[i].slots = {fx::texture("wall" + std::to_string(i), 16, 16)};
  return specs;
}

std::string tags_until(int last) {
  std::string out;
  for (int n = 1; n <= last; ++n) out += "E1M" + std::to_string(n) + " ";
  return out;
}

const std::string kObtaining = "\n<--- Obtaining BSP Files --->\n";

TEST(TexgleanAcquire, MissingMapsAreUnpackedOneRunEachInOrder) {
  Interpreter shell;
  fx::TempDir dir;
  const auto maps = tg::write_id1(dir, small_maps(), "pak0.pak");
  for (int n : {2, 5, 8}) {
    shell.stash(n, maps[n - 1].bytes);
    std::remove((dir / tg::map_path(n)).c_str());
  }
  fx::write_file(dir / "LUMPGRAB.EXE", "");
  Files expected = fx::snapshot(dir.path());

  const fx::RunResult r = tg::run_texglean(dir, {}, shell.env());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, tg::run_output(maps));
  EXPECT_EQ(shell.log(),
            "/c|lumpgrab pak0.pak -e maps/e1m2.bsp > NULL\n"
            "/c|lumpgrab pak0.pak -e maps/e1m5.bsp > NULL\n"
            "/c|lumpgrab pak0.pak -e maps/e1m8.bsp > NULL\n");
  for (int n : {2, 5, 8}) expected[tg::map_path(n)] = maps[n - 1].bytes;
  expected["QUAKETEX.WAD"] = tg::expected_wad(maps);
  EXPECT_EQ(fx::compare(expected, fx::snapshot(dir.path())), "");  // NULL is gone
}

TEST(TexgleanAcquire, PresentMapsNeedNoUnpackerAndAnOldNullIsDeleted) {
  Interpreter shell;
  fx::TempDir dir;
  const auto maps = tg::write_id1(dir, small_maps());
  fx::write_file(dir / "NULL", "from an earlier run");

  const fx::RunResult r = tg::run_texglean(dir, {}, shell.env());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, tg::run_output(maps));
  EXPECT_EQ(shell.log(), "");
  EXPECT_FALSE(fx::path_exists(dir / "NULL"));
}

TEST(TexgleanAcquire, ZeroByteMapCountsAsPresent) {
  Interpreter shell;
  fx::TempDir dir;
  tg::write_id1(dir, small_maps());
  fx::write_file(dir / tg::map_path(3), "");

  const fx::RunResult r = tg::run_texglean(dir, {}, shell.env());
  EXPECT_EQ(shell.log(), "");
  EXPECT_NE(r.out.find(kObtaining + tg::kTags), std::string::npos);
  EXPECT_EQ(r.status, 7);  // harvesting then finds it damaged
}

TEST(TexgleanAcquire, NoUnpackerInTheCurrentDirectory) {
  struct Case {
    const char* what;
    bool on_path;
  } cases[] = {{"nowhere", false}, {"only on the PATH", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Interpreter shell;
    fx::TempDir dir;
    auto specs = small_maps();
    specs.resize(2);
    tg::write_id1(dir, specs);
    fx::write_file(dir / "NULL", "kept");
    std::vector<fx::EnvChange> env = shell.env();
    if (c.on_path) {
      fx::write_file(shell.bin / "lumpgrab.exe", "#!/bin/sh\n", true);
      fx::write_file(shell.bin / "lumpgrab", "#!/bin/sh\n", true);
      env.push_back({"PATH", shell.bin.path() + ":/usr/bin:/bin"});
    }
    const Files before = fx::snapshot(dir.path());

    const fx::RunResult r = tg::run_texglean(dir, {}, env);
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, std::string(tg::kBanner) + kObtaining + tags_until(3) +
                         "ERROR: This program requires LUMPGRAB.EXE if your maps are not\n"
                         "       already unpacked.\n");
    EXPECT_EQ(shell.log(), "");
    EXPECT_EQ(fx::compare(before, fx::snapshot(dir.path())), "");
  }
}

TEST(TexgleanAcquire, MapTheUnpackerDoesNotProduce) {
  Interpreter shell;
  fx::TempDir dir;
  const auto maps = tg::write_id1(dir, small_maps());
  for (int n = 3; n <= 8; ++n) std::remove((dir / tg::map_path(n)).c_str());
  shell.stash(3, maps[2].bytes);
  shell.stash(4, maps[3].bytes);
  fx::write_file(dir / "lumpgrab.exe", "");
  Files expected = fx::snapshot(dir.path());

  const fx::RunResult r = tg::run_texglean(dir, {}, shell.env());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, std::string(tg::kBanner) + kObtaining + tags_until(5) +
                       "\nERROR: 'maps/e1m5.bsp' does not exist and cannot be extracted from "
                       "'PAK0.PAK'.\n");
  EXPECT_EQ(shell.log(),
            "/c|lumpgrab PAK0.PAK -e maps/e1m3.bsp > NULL\n"
            "/c|lumpgrab PAK0.PAK -e maps/e1m4.bsp > NULL\n"
            "/c|lumpgrab PAK0.PAK -e maps/e1m5.bsp > NULL\n");
  // Maps extracted earlier stay; NULL is deleted; no WAD is begun.
  expected[tg::map_path(3)] = maps[2].bytes;
  expected[tg::map_path(4)] = maps[3].bytes;
  EXPECT_EQ(fx::compare(expected, fx::snapshot(dir.path())), "");
}

// The real thing: no loose maps, the pack holds them, the stand-in unpacker
// pulls them out through the system's shell.
TEST(TexgleanAcquire, UnpackerExtractsEveryMapFromThePack) {
  // A bare "lumpgrab" is no program on Windows; there it is "lumpgrab.exe".
  const char* bare = fx::windows() ? "lumpgrab.exe" : "lumpgrab";
  struct Case {
    const char* pack;
    const char* unpacker;
    std::vector<fx::EnvChange> env;
  } cases[] = {
      {"PAK0.PAK", bare, {}},
      {"pak0.pak", "LumpGrab.exe", {}},
      {"PAK0.PAK", bare, {{"COMSPEC", "/no/such/interpreter"}}},
      // The COMSPEC that Windows sets: its cmd.exe (under Wine, Wine's).
      {"PAK0.PAK", "lumpgrab.exe", {{"COMSPEC", "C:\\windows\\system32\\cmd.exe"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pack) + " " + c.unpacker);
    fx::TempDir dir;
    std::vector<fx::MapSpec> specs = small_maps();
    std::vector<tg::MapFacts> maps;
    std::vector<fx::PackMember> members = {{"gfx/palette.lmp", tg::palette()}};
    for (int n = 1; n <= 8; ++n) {
      const fx::MapImage image = fx::make_map(specs[n - 1]);
      maps.push_back(tg::facts(specs[n - 1], image));
      members.push_back({tg::map_path(n), image.bytes});
    }
    fx::write_file(dir / c.pack, fx::make_pack(members));
    fx::write_file(dir / c.unpacker, fx::read_file(fx::tool("lumpgrab")), true);
    Files expected = fx::snapshot(dir.path());

    const fx::RunResult r = tg::run_texglean(dir, {}, c.env);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, tg::run_output(maps));
    expected["maps"] = "<dir>";
    for (int n = 1; n <= 8; ++n) expected[tg::map_path(n)] = maps[n - 1].bytes;
    expected["QUAKETEX.WAD"] = tg::expected_wad(maps);
    EXPECT_EQ(fx::compare(expected, fx::snapshot(dir.path())), "");
  }
}

}  // namespace
