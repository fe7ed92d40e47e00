// texglean end to end: refusals, the WAD2 frame, and the failures of the
// writer's own files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "bytes.h"
#include "fixture_pack.h"
#include "texglean_support.h"

namespace {

using Files = std::map<std::string, std::string>;

TEST(TexgleanRefusal, PrintsBannerAndRefusalAndTouchesNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool pack;
  } cases[] = {
      {"an argument, pack present", {"x"}, true},
      {"an empty argument", {""}, true},
      {"two arguments", {"-v", "PAK0.PAK"}, true},
      {"no pack, all maps present", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fx::TempDir dir;
    tg::write_id1(dir, tg::empty_maps());
    if (!c.pack) std::remove((dir / "PAK0.PAK").c_str());
    fx::write_file(dir / "NULL", "left alone");
    const Files before = fx::snapshot(dir.path());

    const fx::RunResult r = tg::run_texglean(dir, c.args);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, std::string(tg::kBanner) + tg::kRefusal);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(fx::compare(before, fx::snapshot(dir.path())), "");
  }
}

TEST(TexgleanRun, EmptyPackAndMapsWithoutTexturesGiveThePaletteOnlyWad) {
  for (const char* pack_name : {"PAK0.PAK", "pak0.pak"}) {
    SCOPED_TRACE(pack_name);
    fx::TempDir dir;
    const auto maps = tg::write_id1(dir, tg::empty_maps(), pack_name);
    Files expected = fx::snapshot(dir.path());

    const fx::RunResult r = tg::run_texglean(dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, tg::run_output(maps));
    EXPECT_EQ(r.err, "");

    // 12-byte header, the 768-byte palette, one 32-byte directory entry.
    std::string wad = "WAD2";
    fx::put_i32(wad, 1);
    fx::put_i32(wad, 780);
    wad += tg::palette();
    fx::put_i32(wad, 12);
    fx::put_i32(wad, 768);
    fx::put_i32(wad, 768);
    wad += std::string("\x40\0\0\0", 4) + fx::name_field("PALETTE", 16);
    ASSERT_EQ(wad.size(), 812u);
    expected["QUAKETEX.WAD"] = wad;
    EXPECT_EQ(fx::compare(expected, fx::snapshot(dir.path())), "");
  }
}

TEST(TexgleanRun, PaletteIsTheTailOfTheExecutable) {
  const std::string exe = fx::read_file(fx::tool("texglean"));
  ASSERT_GT(exe.size(), 768u);
  EXPECT_EQ(exe.substr(exe.size() - 768), tg::palette());

  fx::TempDir dir;
  tg::write_id1(dir, tg::empty_maps());
  ASSERT_EQ(tg::run_texglean(dir).status, 0);
  EXPECT_EQ(fx::read_file(dir / "QUAKETEX.WAD").substr(12, 768), exe.substr(exe.size() - 768));
}

// The program finds its own file wherever it lies: far past the old 127-byte
// and Windows' 260-character limits, or in a directory whose name the
// Windows code page cannot spell.
TEST(TexgleanRun, ReadsThePaletteFromAnyPath) {
  const std::string long_dir = "deep/" + std::string(120, 'a') + "/" + std::string(120, 'b') + "/" +
                               std::string(120, 'c');
  const std::string unspellable = "\xc5\x81\xc3\xb3" "d\xc5\xba \xce\xb1\xce\xb2";  // UTF-8
  for (const std::string& where : {long_dir, unspellable}) {
    SCOPED_TRACE(where);
    fx::TempDir bin, dir;
    const std::string exe = bin / (where + (fx::windows() ? "/texglean.exe" : "/texglean"));
    fx::write_file(exe, fx::read_file(fx::tool("texglean")), true);
    tg::write_id1(dir, tg::empty_maps());
    const fx::RunResult r = fx::run(dir.path(), {exe});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(fx::read_file(dir / "QUAKETEX.WAD").substr(12, 768), tg::palette());
  }
}

TEST(TexgleanRun, OldOutputAndTemporaryFilesAreTruncatedAndTheTemporaryRemoved) {
  fx::TempDir dir;
  const auto maps = tg::write_id1(dir, tg::empty_maps());
  fx::write_file(dir / "QUAKETEX.WAD", std::string(5000, 'w'));
  fx::write_file(dir / "~temp.hdr", std::string(3000, 't'));

  ASSERT_EQ(tg::run_texglean(dir).status, 0);
  EXPECT_EQ(fx::read_file(dir / "QUAKETEX.WAD"), tg::expected_wad(maps));
  EXPECT_FALSE(fx::path_exists(dir / "~temp.hdr"));
}

// Output up to and including the WAD heading, for runs where every map is there.
std::string until_opening() {
  return std::string(tg::kBanner) + "\n<--- Obtaining BSP Files --->\n" + tg::kTags +
         "\n<---- Opening WAD2 File ---->\n";
}

std::string placeholder_header() { return std::string("WAD2") + std::string(8, '\0'); }

TEST(TexgleanWriterFailure, FilesThatCannotBeCreated) {
  struct Case {
    const char* directory_in_the_way;
    const char* message;
    int status;
    const char* wad;  // what QUAKETEX.WAD holds afterwards, or nullptr
  } cases[] = {
      {"QUAKETEX.WAD", "ERROR: Could not create 'QUAKETEX.WAD'\n", 5, nullptr},
      {"~temp.hdr", "ERROR: Could not create '~temp.hdr'\n", 6, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory_in_the_way);
    fx::TempDir dir;
    tg::write_id1(dir, tg::empty_maps());
    fx::write_file(dir / (std::string(c.directory_in_the_way) + "/keep"), "x");
    Files expected = fx::snapshot(dir.path());

    const fx::RunResult r = tg::run_texglean(dir);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, until_opening() + c.message);
    if (c.wad) expected["QUAKETEX.WAD"] = c.wad;
    EXPECT_EQ(fx::compare(expected, fx::snapshot(dir.path())), "");
  }
}

// The executable disappears while maps are being obtained: a command
// interpreter stand-in deletes it, then supplies the missing map.
TEST(TexgleanWriterFailure, ExecutableThatCannotBeOpened) {
  fx::TempDir bin, dir;
  const std::string exe = bin / (fx::windows() ? "texglean.exe" : "texglean");
  fx::write_file(exe, fx::read_file(fx::tool("texglean")), true);
  const std::string comspec = bin / "comspec";
  fx::write_file(comspec, "#!/bin/sh\nrm -f \"$DOOMED\"\n: > maps/e1m8.bsp\n", true);
  auto specs = tg::empty_maps();
  specs.pop_back();
  tg::write_id1(dir, specs);
  fx::write_file(dir / "lumpgrab.exe", "");
  Files expected = fx::snapshot(dir.path());

  const fx::RunResult r = fx::run(dir.path(), {exe}, {{"COMSPEC", comspec}, {"DOOMED", exe}});
  EXPECT_EQ(r.status, 6);
  EXPECT_EQ(r.out, until_opening() + "ERROR: Could not open '" + fx::own_path(exe) + "'\n");

  // The placeholder header alone, and the palette's directory entry.
  expected["maps/e1m8.bsp"] = "";
  expected["QUAKETEX.WAD"] = placeholder_header();
  expected["~temp.hdr"] = fx::make_wad({{"PALETTE", fx::kLumpPalette, tg::palette()}}).substr(780);
  EXPECT_EQ(fx::compare(expected, fx::snapshot(dir.path())), "");
}

TEST(TexgleanWriterFailure, WritesThatFailAreReported) {
  for (const char* name : {"QUAKETEX.WAD", "~temp.hdr"}) {
    SCOPED_TRACE(name);
    fx::TempDir dir;
    tg::write_id1(dir, tg::empty_maps());
    ASSERT_EQ(symlink("/dev/full", (dir / name).c_str()), 0);

    const fx::RunResult r = tg::run_texglean(dir);
    EXPECT_EQ(r.status, 8);
    const std::string tail = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
    EXPECT_EQ(tail, "ERROR: Could not write '" + std::string(name) + "'\n");
    EXPECT_EQ(r.out.find("Program  Terminated"), std::string::npos);
  }
}

// The tail the build appends to the executable: the marker, then the palette.
TEST(TexgleanRun, ExecutableEndsWithTheMarkerAndThePalette) {
  const std::string exe = fx::read_file(fx::tool("texglean"));
  const std::string tail = tg::palette_marker() + tg::palette();
  ASSERT_GT(exe.size(), tail.size());
  EXPECT_EQ(exe.substr(exe.size() - tail.size()), tail);
}

// The program started with a command line that runs it through the shell,
// for what the tests' own runs cannot set up: a Windows program is started
// through its runner as fx::run would.
std::vector<std::string> through_shell(const std::string& script, const std::string& exe) {
  std::vector<std::string> argv = {"/bin/sh", "-c", script, "sh"};
  if (fx::windows()) {
    const char* runner = std::getenv("GLEANERY_RUNNER");
    std::istringstream words(runner ? runner : "");
    for (std::string word; words >> word;) argv.push_back(word);
  }
  argv.push_back(exe);
  return argv;
}

// A run whose messages could not all be written completes its WAD, then
// says so on standard error and ends with status 8; the messages may be a
// few (lost at the final flush) or many (lost on the way).
TEST(TexgleanRun, StandardOutputThatCannotBeWrittenFailsTheRun) {
  if (!fx::path_exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  for (int textures : {0, 10000}) {
    SCOPED_TRACE(std::to_string(textures) + " texture lines");
    fx::TempDir dir;
    auto specs = tg::empty_maps();
    for (int i = 0; i < textures; ++i) specs[4].slots.push_back(fx::texture("t" + std::to_string(i), 1, 1));
    const auto maps = tg::write_id1(dir, specs);
    Files expected = fx::snapshot(dir.path());

    const fx::RunResult r =
        fx::run(dir.path(), through_shell("exec \"$@\" > /dev/full", fx::tool("texglean")));
    EXPECT_EQ(r.status, 8);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, fx::windows() ? "ERROR: Could not write standard output\r\n"
                                   : "ERROR: Could not write standard output\n");
    expected["QUAKETEX.WAD"] = tg::expected_wad(maps);
    EXPECT_EQ(fx::compare(expected, fx::snapshot(dir.path())), "");
  }
}

// An executable that lost its tail (stripped, cut or added to) has no
// palette to give: the run stops where it would read it.
TEST(TexgleanWriterFailure, ExecutableWithoutItsPalette) {
  const std::string built = fx::read_file(fx::tool("texglean"));
  const std::size_t marker_size = tg::palette_marker().size();
  const std::size_t marker_at = built.size() - marker_size - 768;
  std::string altered = built;
  altered[marker_at + 3] ^= 0x20;
  struct Case {
    const char* what;
    std::string bytes;  // empty: stripped by the toolchain's strip
  } cases[] = {
      {"the marker cut out", built.substr(0, marker_at) + built.substr(marker_at + marker_size)},
      {"the marker altered", altered},
      {"bytes behind the palette", built + std::string(512, '\x5a')},
      {"stripped", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fx::TempDir bin, dir;
    const std::string exe = bin / (fx::windows() ? "texglean.exe" : "texglean");
    if (c.bytes.empty()) {
      // The strip of the programs' own toolchain: the host's cannot read
      // another CPU's executable.
      const char* target_strip = std::getenv("GLEANERY_TARGET_STRIP");
      const std::string strip = target_strip && *target_strip ? target_strip
                                : fx::windows()               ? "x86_64-w64-mingw32-strip"
                                                              : "strip";
      const std::string copy = bin / "unstripped";
      fx::write_file(copy, built);
      const fx::RunResult stripped = fx::run(bin.path(), {strip, "-o", exe, copy});
      if (stripped.status == 127) continue;  // no such tool here
      ASSERT_EQ(stripped.status, 0) << stripped.err;
      std::remove(copy.c_str());
      chmod(exe.c_str(), 0755);
    } else {
      fx::write_file(exe, c.bytes, true);
    }
    tg::write_id1(dir, tg::empty_maps());
    Files expected = fx::snapshot(dir.path());

    const fx::RunResult r = fx::run(dir.path(), {exe});
    EXPECT_EQ(r.status, 8);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, until_opening() + "ERROR: No palette at the end of '" + fx::own_path(exe) + "'\n");
    expected["QUAKETEX.WAD"] = placeholder_header();
    expected["~temp.hdr"] = fx::make_wad({{"PALETTE", fx::kLumpPalette, tg::palette()}}).substr(780);
    EXPECT_EQ(fx::compare(expected, fx::snapshot(dir.path())), "");
  }
}

// Started with standard descriptors closed, the program puts the null
// device in their place before it opens anything, so its messages go
// nowhere instead of into QUAKETEX.WAD, and the run is as any other: the
// null device takes every write. Under Wine a closed descriptor arrives as
// a handle that fails every write, and no file takes its place either: the
// lost messages end the run with status 8 once the WAD is complete.
TEST(TexgleanRun, ClosedStandardDescriptorsAreTakenByNoFile) {
  const std::vector<std::vector<int>> cases = {{1}, {0, 1, 2}, {1, 2}, {2}, {0}};
  for (const std::vector<int>& closed : cases) {
    std::string what = "closed:";
    for (int fd : closed) what += " " + std::to_string(fd);
    SCOPED_TRACE(what);
    // Wine itself cannot start without any standard descriptor.
    if (fx::windows() && closed.size() == 3) continue;
    fx::TempDir dir;
    // More texture lines than fit in the output buffer, so that they are
    // written while QUAKETEX.WAD is open.
    auto specs = tg::empty_maps();
    for (int i = 0; i < 8000; ++i) specs[2].slots.push_back(fx::texture("t" + std::to_string(i), 1, 1));
    const auto maps = tg::write_id1(dir, specs);
    // The last map comes out of the pack, so that the unpacker starts with
    // the same descriptors.
    std::remove((dir / tg::map_path(8)).c_str());
    fx::write_file(dir / "PAK0.PAK", fx::make_pack({{tg::map_path(8), maps[7].bytes}}));
    fx::write_file(dir / (fx::windows() ? "lumpgrab.exe" : "lumpgrab"),
                   fx::read_file(fx::tool("lumpgrab")), true);
    Files expected = fx::snapshot(dir.path());

    const fx::RunResult r =
        fx::run_with(dir.path(), {fx::tool("texglean")}, fx::RunSetup{false, closed});
    const bool out_closed = std::find(closed.begin(), closed.end(), 1) != closed.end();
    const bool err_closed = std::find(closed.begin(), closed.end(), 2) != closed.end();
    const bool lost = out_closed && fx::windows();
    EXPECT_EQ(r.status, lost ? 8 : 0);
    EXPECT_EQ(r.out, out_closed ? "" : tg::run_output(maps));
    EXPECT_EQ(r.err, lost && !err_closed ? "ERROR: Could not write standard output\n" : "");
    expected[tg::map_path(8)] = maps[7].bytes;
    expected["QUAKETEX.WAD"] = tg::expected_wad(maps);
    EXPECT_EQ(fx::compare(expected, fx::snapshot(dir.path())), "");
  }
}

}  // namespace
