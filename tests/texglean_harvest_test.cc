// texglean end to end: every texture of the eight maps into QUAKETEX.WAD,
// and damaged or missing maps.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>

#include "bytes.h"
#include "texglean_support.h"

namespace {

using Files = std::map<std::string, std::string>;

fx::Texture with_mips(std::string name, std::int32_t size, std::array<std::int32_t, 4> mips) {
  fx::Texture t = fx::texture(std::move(name), size, size);
  t.mip_offsets = mips;
  return t;
}

std::vector<fx::MapSpec> textured_maps() {
  std::vector<fx::MapSpec> specs(8);
  specs[0].slots = {fx::texture("city1_4", 64, 64),
                    fx::texture("PALETTE", 16, 16),
                    std::nullopt,
                    fx::texture("city1_4", 64, 64),
                    fx::texture("odd", 13, 7),
                    fx::texture("zero", 0, 32),
                    with_mips("mips", 8, {1, 2, 3, -4}),
                    fx::texture("abcdefghijklmnopqrst", 16, 8),
                    fx::texture("palette", 8, 8)};
  specs[1].version = -1;  // and no textures at all
  specs[2].slots = {fx::texture("city1_4", 64, 64), fx::texture("+0slime", 24, 40)};
  for (int i = 3; i < 8; ++i) specs[i].slots = {fx::texture("sky" + std::to_string(i), 32, 16)};
  return specs;
}

TEST(TexgleanHarvest, EveryTextureOfEveryMapInOrder) {
  fx::TempDir dir;
  const auto maps = tg::write_id1(dir, textured_maps());
  Files expected = fx::snapshot(dir.path());

  const fx::RunResult r = tg::run_texglean(dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, tg::run_output(maps));
  expected["QUAKETEX.WAD"] = tg::expected_wad(maps);
  EXPECT_EQ(fx::compare(expected, fx::snapshot(dir.path())), "");

  // A few facts spelled out, beside the byte-for-byte comparison.
  EXPECT_NE(r.out.find("\n*** E1M1:\nBSP Version = 0x1D\nThere are 9 MIP textures.\n"
                       "  city1_4 (64x64)\n  PALETTE (16x16)\n  city1_4 (64x64)\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("\n*** E1M2:\nBSP Version = 0xFFFFFFFF\nThere are 0 MIP textures.\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("  abcdefghijklmnop (16x8)\n"), std::string::npos);

  fx::Wad wad;
  ASSERT_EQ(fx::read_wad(fx::read_file(dir / "QUAKETEX.WAD"), &wad), "");
  ASSERT_EQ(wad.entries.size(), 1u + 8 + 2 + 5);
  EXPECT_EQ(wad.entries[1].position, 780);
  EXPECT_EQ(wad.entries[1].size, 5480);
  EXPECT_EQ(wad.entries[2].type, fx::kLumpPalette);
  EXPECT_EQ(wad.entries[3].name(), "city1_4");
  EXPECT_EQ(wad.entries[5].size, 40);
  EXPECT_EQ(wad.entries[7].name_raw, "abcdefghijklmnop");
  EXPECT_EQ(wad.entries[8].type, fx::kLumpTexture);
  EXPECT_EQ(wad.entries[9].name(), "city1_4");
}

TEST(TexgleanHarvest, TextureLinesShowEveryNameAndSize) {
  fx::TempDir dir;
  std::vector<fx::MapSpec> specs(8);
  specs[0].slots = {fx::texture("wide", INT32_MAX, 0),
                    fx::texture("tall", 0, INT32_MAX),
                    fx::texture("1000000000", 1000000000, 0),
                    fx::texture(std::string("cut\0after", 9), 1, 1),
                    fx::texture("", 2, 2),
                    fx::texture("sixteen_letters!", 99, 10)};
  const auto maps = tg::write_id1(dir, specs);

  const fx::RunResult r = tg::run_texglean(dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, tg::run_output(maps));
  EXPECT_NE(r.out.find("There are 6 MIP textures.\n"
                       "  wide (2147483647x0)\n  tall (0x2147483647)\n"
                       "  1000000000 (1000000000x0)\n  cut (1x1)\n   (2x2)\n"
                       "  sixteen_letters! (99x10)\n"),
            std::string::npos);
}

TEST(TexgleanHarvest, MapNamesMatchInAnyLetterCase) {
  fx::TempDir dir;
  auto specs = textured_maps();
  std::vector<tg::MapFacts> maps;
  fx::write_file(dir / "Pak0.Pak", "");
  for (int n = 1; n <= 8; ++n) {
    const fx::MapImage image = fx::make_map(specs[n - 1]);
    fx::write_file(dir / ("MAPS/E1M" + std::to_string(n) + ".BSP"), image.bytes);
    maps.push_back(tg::facts(specs[n - 1], image));
  }
  const fx::RunResult r = tg::run_texglean(dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, tg::run_output(maps));
  EXPECT_EQ(fx::read_file(dir / "QUAKETEX.WAD"), tg::expected_wad(maps));
}

std::string until_harvest() {
  return std::string(tg::kBanner) + "\n<--- Obtaining BSP Files --->\n" + tg::kTags +
         "\n<---- Opening WAD2 File ---->\nCreated 'QUAKETEX.WAD': 1 Entries\n"
         "\n<---- Getting  Textures ---->\n";
}

// Names as a map can hold them: control sequences a terminal would act on,
// a line break, DEL and bytes above 0x7E.
std::vector<fx::MapSpec> unruly_maps() {
  std::vector<fx::MapSpec> specs(8);
  specs[0].slots = {fx::texture("\x1b]0;owned\x07", 8, 8), fx::texture("two\nlines", 8, 8),
                    fx::texture("\x1b[2J\r\t", 4, 4), fx::texture("\x7f\x80\xc3\xa9\xff~ ", 4, 4),
                    fx::texture("plain_name", 16, 16)};
  specs[5].slots = {fx::texture("\x01\x1f", 8, 8)};
  return specs;
}

// The names as a terminal shows them: bytes outside 0x20..0x7E as '?'.
std::vector<tg::MapFacts> as_shown(std::vector<tg::MapFacts> maps) {
  for (tg::MapFacts& map : maps)
    for (tg::Slot& slot : map.slots)
      for (char& c : slot.name)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
  return maps;
}

// Runs texglean on the unruly maps with standard output on a terminal or a
// pipe: the WAD keeps every name as stored, and the report shows them as
// stored, or on a terminal as it shows them.
void expect_names_shown(bool terminal) {
  fx::TempDir dir;
  const auto maps = tg::write_id1(dir, unruly_maps());
  Files expected = fx::snapshot(dir.path());

  const fx::RunResult r =
      fx::run_with(dir.path(), {fx::tool("texglean")}, fx::RunSetup{terminal, {}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, tg::run_output(terminal ? as_shown(maps) : maps));
  if (terminal) {
    EXPECT_NE(r.out.find("  ?]0;owned? (8x8)\n  two?lines (8x8)\n  ?[2J?? (4x4)\n"
                         "  ?????~  (4x4)\n  plain_name (16x16)\n"),
              std::string::npos);
  }
  expected["QUAKETEX.WAD"] = tg::expected_wad(maps);
  EXPECT_EQ(fx::compare(expected, fx::snapshot(dir.path())), "");
}

TEST(TexgleanHarvest, NamesIntoAPipeGoAsStored) { expect_names_shown(false); }

TEST(TexgleanHarvest, NamesOnATerminalShowOnlyPrintableBytes) {
  if (!fx::have_terminal()) GTEST_SKIP() << "no pseudo-terminal here";
  // Under Wine a pseudo-terminal is a console, but Wine draws the console
  // on it with control sequences of its own, so the bytes cannot be
  // compared there.
  if (fx::windows()) GTEST_SKIP() << "Wine draws its console with its own sequences";
  expect_names_shown(true);
}

TEST(TexgleanHarvest, DamageMessageIsOneLineWhateverTheName) {
  for (bool terminal : {false, true}) {
    SCOPED_TRACE(terminal ? "on a terminal" : "into a pipe");
    if (terminal && (!fx::have_terminal() || fx::windows())) continue;
    fx::TempDir dir;
    auto specs = unruly_maps();
    specs[2].slots = {fx::texture("ok", 8, 8), fx::texture("bad\nname\x1b[1m", -8, 8)};
    const auto maps = tg::write_id1(dir, specs);

    const fx::RunResult r = fx::run_with(dir.path(), {fx::tool("texglean")},
                                         fx::RunSetup{terminal, {}});
    EXPECT_EQ(r.status, 7);
    const auto shown = terminal ? as_shown(maps) : maps;
    EXPECT_EQ(r.out, until_harvest() + tg::harvest_lines(1, shown[0]) +
                         tg::harvest_lines(2, shown[1]) + tg::harvest_lines(3, shown[2], 1) +
                         "ERROR: 'maps/e1m3.bsp' is damaged: texture 1 ('bad?name?[1m') has a "
                         "negative width.\n");
  }
}

// Directories copied from a CD spell their names in capitals, and a second
// spelling of maps/ may hold some of the maps or none: each map is taken from
// the first spelling, level by level, that leads to it (the exact one first,
// then byte order).
TEST(TexgleanHarvest, EachMapFromTheSpellingThatHoldsIt) {
  if (fx::windows()) GTEST_SKIP() << "the Windows file system holds one spelling of a name";
  struct Case {
    const char* what;
    std::vector<std::string> places;           // where map N stands
    std::map<std::string, std::string> extra;  // other files beside them
  } cases[] = {
      {"all in MAPS/, an empty maps/ beside it",
       {"MAPS/E1M1.BSP", "MAPS/E1M2.BSP", "MAPS/E1M3.BSP", "MAPS/E1M4.BSP", "MAPS/E1M5.BSP",
        "MAPS/E1M6.BSP", "MAPS/E1M7.BSP", "MAPS/E1M8.BSP"},
       {{"maps/readme.txt", ""}}},
      {"E1M1..E1M7 in MAPS/, e1m8 unpacked into maps/",
       {"MAPS/E1M1.BSP", "MAPS/E1M2.BSP", "MAPS/E1M3.BSP", "MAPS/E1M4.BSP", "MAPS/E1M5.BSP",
        "MAPS/E1M6.BSP", "MAPS/E1M7.BSP", "maps/e1m8.bsp"},
       {}},
      {"spread over four spellings, a file named maps beside them",
       {"Maps/e1m1.bsp", "mAPS/e1m2.bsp", "MAPS/E1M3.BSP", "Maps/E1M4.BSP", "Maps/E1m5.bsp",
        "MAPS/e1m6.bsp", "mAPS/e1m7.bsp", "MaPs/E1M8.bsp"},
       {{"maps", "not a directory"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fx::TempDir dir;
    auto specs = textured_maps();
    std::vector<tg::MapFacts> maps;
    fx::write_file(dir / "PAK0.PAK", "");
    for (const auto& [path, bytes] : c.extra) fx::write_file(dir / path, bytes);
    for (int n = 1; n <= 8; ++n) {
      const fx::MapImage image = fx::make_map(specs[n - 1]);
      fx::write_file(dir / c.places[n - 1], image.bytes);
      maps.push_back(tg::facts(specs[n - 1], image));
    }
    Files expected = fx::snapshot(dir.path());

    const fx::RunResult r = tg::run_texglean(dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, tg::run_output(maps));
    expected["QUAKETEX.WAD"] = tg::expected_wad(maps);
    EXPECT_EQ(fx::compare(expected, fx::snapshot(dir.path())), "");
  }
}

// Where a map stands under two spellings, the exact one wins, then the first
// in byte order; a spelling that leads nowhere does not count.
TEST(TexgleanHarvest, OfTwoSpellingsTheExactThenTheFirstInByteOrder) {
  if (fx::windows()) GTEST_SKIP() << "the Windows file system holds one spelling of a name";
  struct Case {
    const char* taken;
    const char* passed_over;
  } cases[] = {
      {"maps/e1m1.bsp", "MAPS/E1M1.BSP"},
      {"maps/e1m1.bsp", "maps/E1M1.BSP"},
      {"MAPS/E1M1.BSP", "Maps/e1m1.bsp"},
      {"maps/E1M1.BSP", "maps/e1M1.bsp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.taken) + " over " + c.passed_over);
    fx::TempDir dir;
    auto specs = textured_maps();
    auto maps = tg::write_id1(dir, specs);
    std::remove((dir / tg::map_path(1)).c_str());
    fx::MapSpec other;
    other.slots = {fx::texture("passed_over", 8, 8)};
    fx::write_file(dir / c.taken, maps[0].bytes);
    fx::write_file(dir / c.passed_over, fx::make_map(other).bytes);

    const fx::RunResult r = tg::run_texglean(dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, tg::run_output(maps));
    EXPECT_EQ(fx::read_file(dir / "QUAKETEX.WAD"), tg::expected_wad(maps));
  }
}

TEST(TexgleanHarvest, RealMaps) {
  fx::TempDir dir;
  const auto rock = tg::decode(fx::read_file(TEST_DATA_DIR "/b_rock0.bsp"));
  const auto bh = tg::decode(fx::read_file(TEST_DATA_DIR "/b_bh100.bsp"));
  // What the maps are known to hold: their empty slots must be skipped.
  ASSERT_EQ(rock.slots.size(), 4u);
  EXPECT_TRUE(rock.slots[3].empty);
  ASSERT_EQ(bh.slots.size(), 11u);
  EXPECT_FALSE(bh.slots.front().empty);
  EXPECT_FALSE(bh.slots.back().empty);

  auto specs = tg::empty_maps();
  auto maps = tg::write_id1(dir, specs);
  maps[0] = rock;
  maps[1] = bh;
  fx::write_file(dir / tg::map_path(1), rock.bytes);
  fx::write_file(dir / tg::map_path(2), bh.bytes);

  const fx::RunResult r = tg::run_texglean(dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, tg::run_output(maps));
  EXPECT_EQ(fx::read_file(dir / "QUAKETEX.WAD"), tg::expected_wad(maps));
  EXPECT_NE(r.out.find("There are 4 MIP textures.\n"), std::string::npos);
  EXPECT_NE(r.out.find("There are 11 MIP textures.\n"), std::string::npos);
}

// What a run that stopped in map 3 (or 5) leaves: the placeholder header and
// the lumps written so far, and their directory entries in ~temp.hdr.
void expect_stopped_with(const fx::TempDir& dir, Files expected,
                         const std::vector<fx::WadLump>& lumps) {
  std::vector<fx::WadLump> all = {{"PALETTE", fx::kLumpPalette, tg::palette()}};
  all.insert(all.end(), lumps.begin(), lumps.end());
  const std::string complete = fx::make_wad(all);
  const auto directory = static_cast<std::size_t>(fx::get_i32(complete, 8));
  expected["QUAKETEX.WAD"] = std::string("WAD2") + std::string(8, '\0') +
                             complete.substr(12, directory - 12);
  expected["~temp.hdr"] = complete.substr(directory);
  EXPECT_EQ(fx::compare(expected, fx::snapshot(dir.path())), "");
}

TEST(TexgleanHarvest, DamagedMapEndsTheRunBeforeItsBadTexture) {
  fx::MapSpec third;
  third.slots = {fx::texture("t0", 16, 16), fx::texture("t1", 32, 32), fx::texture("t2", 8, 8)};
  const fx::MapImage image = fx::make_map(third);
  const std::size_t lump = image.texture_lump;
  const std::vector<std::size_t>& at = image.header_at;

  using Damage = std::function<void(std::string&)>;
  auto set = [](std::size_t where, std::int32_t value) -> Damage {
    return [=](std::string& b) { fx::set_i32(b, where, value); };
  };
  auto cut = [](std::size_t length) -> Damage { return [=](std::string& b) { b.resize(length); }; };
  struct Case {
    Damage damage;
    int texture_lines;  // texture lines printed before the error; -1: not even the count
    const char* reason;
  } cases[] = {
      {cut(107), -1, "the file is shorter than its 108-byte header"},
      {cut(0), -1, "the file is shorter than its 108-byte header"},
      {set(20, -5), -1, "the texture lump offset is negative"},
      {set(20, static_cast<std::int32_t>(image.bytes.size()) - 3), -1,
       "the texture lump lies past the end of the file"},
      {set(lump, -2), -1, "the texture count is negative"},
      {set(lump, 1 << 20), -1, "the texture table runs past the end of the file"},
      {set(lump, INT32_MAX), -1, "the texture table runs past the end of the file"},
      {set(lump + 8, -2), 1, "texture 1 has a negative offset"},
      {set(lump + 8, static_cast<std::int32_t>(image.bytes.size() - lump - 39)), 1,
       "texture 1 lies past the end of the file"},
      {set(at[1] + 16, -32), 1, "texture 1 ('t1') has a negative width"},
      {set(at[1] + 20, -1), 1, "texture 1 ('t1') has a negative height"},
      {[&](std::string& b) { fx::set_i32(b, at[1] + 16, 65536), fx::set_i32(b, at[1] + 20, 65536); },
       1, "texture 1 ('t1') is too large"},
      {[&](std::string& b) { fx::set_i32(b, at[1] + 16, 46341), fx::set_i32(b, at[1] + 20, 46341); },
       1, "texture 1 ('t1') is too large"},
      {set(at[1] + 20, 100), 1, "texture 1 ('t1') runs past the end of the file"},
      {cut(at[2] + 40 + 84), 2, "texture 2 ('t2') runs past the end of the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    fx::TempDir dir;
    auto specs = textured_maps();
    auto maps = tg::write_id1(dir, specs);
    maps[2] = tg::facts(third, image);
    c.damage(maps[2].bytes);
    fx::write_file(dir / tg::map_path(3), maps[2].bytes);
    const Files before = fx::snapshot(dir.path());

    const fx::RunResult r = tg::run_texglean(dir);
    EXPECT_EQ(r.status, 7);
    const std::string map3 = c.texture_lines < 0 ? "\n*** E1M3:\n"
                                                 : tg::harvest_lines(3, maps[2], c.texture_lines);
    EXPECT_EQ(r.out, until_harvest() + tg::harvest_lines(1, maps[0]) +
                         tg::harvest_lines(2, maps[1]) + map3 + "ERROR: 'maps/e1m3.bsp' is damaged: " +
                         c.reason + ".\n");

    auto lumps = tg::texture_lumps({maps[0], maps[1]});
    const auto third_lumps = tg::texture_lumps({tg::facts(third, image)});
    for (int i = 0; i < c.texture_lines; ++i) lumps.push_back(third_lumps[i]);
    expect_stopped_with(dir, before, lumps);
  }
}

// A texture table of billions of entries in a sparse file of a few
// kilobytes on disk: the entries are read as the harvest reaches them, so a
// damaged one ends the run at once, with memory that does not grow with the
// table, on 32-bit builds as on 64-bit ones. The map is left out of the
// snapshot, which would read all of it.
TEST(TexgleanHarvest, HugeTableIsReadAsTheHarvestGoes) {
  struct Case {
    std::int32_t count;
    std::int32_t bad;  // negative; the entries before it are empty slots
  } cases[] = {{INT32_MAX, 0}, {0x40000001, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " entries, entry " + std::to_string(c.bad));
    fx::TempDir dir;
    tg::write_id1(dir, textured_maps());
    const std::string map = dir / tg::map_path(1);
    ASSERT_EQ(std::remove(map.c_str()), 0);
    const Files before = fx::snapshot(dir.path());

    std::string head(116 + 4 * static_cast<std::size_t>(c.bad), '\0');
    fx::set_i32(head, 0, 29);
    fx::set_i32(head, 20, 108);
    fx::set_i32(head, 108, c.count);
    const auto bad = static_cast<std::size_t>(c.bad);
    for (std::size_t i = 0; i < bad; ++i) fx::set_i32(head, 112 + 4 * i, -1);
    fx::set_i32(head, 112 + 4 * bad, -2);
    fx::write_file(map, head);
    const std::int64_t size = 112 + 4 * static_cast<std::int64_t>(c.count);
    ASSERT_EQ(truncate(map.c_str(), size), 0);

    const fx::RunResult r = tg::run_texglean(dir);
    EXPECT_EQ(r.status, 7);
    EXPECT_EQ(r.out, until_harvest() + "\n*** E1M1:\nBSP Version = 0x1D\nThere are " +
                         std::to_string(c.count) + " MIP textures.\nERROR: 'maps/e1m1.bsp' is " +
                         "damaged: texture " + std::to_string(c.bad) + " has a negative offset.\n");
    struct stat facts {};
    ASSERT_EQ(stat(map.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_size, size);
    ASSERT_EQ(std::remove(map.c_str()), 0);
    expect_stopped_with(dir, before, {});
  }
}

// A read of a map that fails ends the run with status 7, as a map cut short
// does, whichever read it is. Every read of the first map that asks for its
// byte at `at` or a later one fails (see tests/support/read_fails.cc): of
// its header, of its texture count, or of a batch of its table.
TEST(TexgleanReadError, EndsTheRunAsADamagedMap) {
  if (fx::windows()) GTEST_SKIP() << "a preloaded library reaches the Linux programs only";
  const std::size_t lump = static_cast<std::size_t>(
      fx::get_i32(tg::write_id1(fx::TempDir(), textured_maps())[0].bytes, 20));
  struct Case {
    std::size_t at;
    int texture_lines;  // -1: not even the count
  } cases[] = {{0, -1}, {lump, -1}, {lump + 4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("reads failing from byte " + std::to_string(c.at));
    fx::TempDir dir;
    const auto maps = tg::write_id1(dir, textured_maps());
    const Files before = fx::snapshot(dir.path());
    std::vector<fx::EnvChange> env = fx::preload(READ_FAILS_PATH);
    env.push_back({"READ_FAILS_FILE", tg::map_path(1)});
    env.push_back({"READ_FAILS_AT", std::to_string(c.at)});
    const fx::RunResult r = tg::run_texglean(dir, {}, env);
    EXPECT_EQ(r.status, 7);
    const std::string map1 =
        c.texture_lines < 0 ? "\n*** E1M1:\n" : tg::harvest_lines(1, maps[0], c.texture_lines);
    EXPECT_EQ(r.out, until_harvest() + map1 +
                         "ERROR: 'maps/e1m1.bsp' is damaged: the file could not be read.\n");
    expect_stopped_with(dir, before, {});
  }
}

TEST(TexgleanHarvest, MapThatCannotBeOpenedWhenItsTurnComes) {
  struct Case {
    const char* what;
    bool deleted_during_acquisition;
  } cases[] = {{"deleted after acquisition", true}, {"a directory", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fx::TempDir bin, dir;
    auto maps = tg::write_id1(dir, textured_maps());
    if (c.deleted_during_acquisition) {
      // Map 8 is missing; the command interpreter stand-in supplies it and
      // takes map 5 away.
      fx::write_file(bin / "e1m8.bsp", maps[7].bytes);
      fx::write_file(bin / "comspec", "#!/bin/sh\ncp \"$STASH/e1m8.bsp\" maps/ && rm maps/e1m5.bsp\n", true);
      std::remove((dir / tg::map_path(8)).c_str());
      fx::write_file(dir / "lumpgrab.exe", "");
    } else {
      std::remove((dir / tg::map_path(5)).c_str());
      fx::write_file(dir / "maps/e1m5.bsp/inside", "");
    }
    Files expected = fx::snapshot(dir.path());
    if (c.deleted_during_acquisition) {
      expected[tg::map_path(8)] = maps[7].bytes;
      expected.erase(tg::map_path(5));
    }
    const fx::RunResult r0 = tg::run_texglean(
        dir, {}, {{"COMSPEC", bin / "comspec"}, {"STASH", bin.path()}});

    EXPECT_EQ(r0.status, 2);
    std::string out = until_harvest();
    for (int n = 1; n <= 4; ++n) out += tg::harvest_lines(n, maps[n - 1]);
    EXPECT_EQ(r0.out, out + "\n*** E1M5:\nERROR: Could not open 'maps/e1m5.bsp'.\n");
    expect_stopped_with(dir, expected, tg::texture_lumps({maps[0], maps[1], maps[2], maps[3]}));
  }
}

}  // namespace
