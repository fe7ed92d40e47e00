// TEXGLEAN.EXE in DOSBox against the Linux texglean on the same game
// directories: standard output (after CR LF), the status, QUAKETEX.WAD,
// ~TEMP.HDR and every other file left. Missing maps come out of PAK0.PAK
// through COMMAND.COM and LUMPGRAB.EXE. The cases of a test share one
// DOSBox start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes.h"
#include "dosbox.h"
#include "fixture_bsp.h"
#include "fixture_pack.h"
#include "game_dir.h"

namespace {

using fx::DosCase;
using fx::DosResult;
using fx::TexgleanAt;
using fx::game_dir;
using fx::loose_name;
using fx::sample_episode;
using Files = std::map<std::string, std::string>;

std::string real_map(const std::string& name) {
  return fx::read_file(std::string(TEST_DATA_DIR) + "/" + name);
}

// The two real maps in turn as the eight episode maps.
std::vector<std::string> real_episode() {
  std::vector<std::string> maps;
  for (int n = 1; n <= 8; ++n) maps.push_back(real_map(n % 2 ? "b_bh100.bsp" : "b_rock0.bsp"));
  return maps;
}

const std::vector<int> ALL_LOOSE{1, 2, 3, 4, 5, 6, 7, 8};
const std::vector<int> NONE_LOOSE{};

DosCase texglean_case(const std::string& what, const Files& files) {
  DosCase c;
  c.what = what;
  c.files = files;
  c.program = "texglean";
  return c;
}

TEST(DosTexglean, BuildsTheWadAsOnLinux) {
  const std::vector<std::string> sample = sample_episode();
  std::vector<DosCase> cases;
  cases.push_back(texglean_case("every map loose", game_dir(sample, ALL_LOOSE)));
  DosCase packed = texglean_case("every map in PAK0.PAK", game_dir(sample, NONE_LOOSE));
  packed.unpacker_here = true;
  cases.push_back(packed);
  DosCase mixed = texglean_case("loose and packed maps", game_dir(sample, {1, 3, 4, 8}));
  mixed.unpacker_here = true;
  cases.push_back(mixed);
  DosCase beside = texglean_case("the unpacker beside TEXGLEAN.EXE", game_dir(sample, {2, 5}));
  beside.texglean_at = TexgleanAt::WITH_UNPACKER;
  cases.push_back(beside);
  DosCase no_comspec = texglean_case("COMMAND.COM from the PATH", game_dir(sample, {1, 2, 3}));
  no_comspec.unpacker_here = true;
  no_comspec.comspec = "";
  cases.push_back(no_comspec);
  DosCase here = texglean_case("COMMAND.COM from the current directory", game_dir(sample, {4, 5}));
  here.unpacker_here = true;
  here.comspec = "";
  here.interpreter_here = true;
  cases.push_back(here);
  DosCase bad_comspec = texglean_case("a COMSPEC that is not there", game_dir(sample, {6, 7, 8}));
  bad_comspec.unpacker_here = true;
  bad_comspec.comspec = "C:\\NONE\\COMMAND.COM";
  cases.push_back(bad_comspec);
  cases.push_back(texglean_case("the real maps loose", game_dir(real_episode(), ALL_LOOSE)));
  DosCase real_packed = texglean_case("the real maps packed", game_dir(real_episode(), {4}));
  real_packed.unpacker_here = true;
  cases.push_back(real_packed);
  fx::expect_as_on_linux(cases);
}

// A COMSPEC that names no .COM or .EXE file counts as not set: DOS would run
// a batch file or a pack as a program image, which never returns. The run
// takes COMMAND.COM from the PATH and writes the WAD that Linux writes (the
// paths are relative to the case's directory, where texglean runs).
TEST(DosTexglean, PassesOverAComspecThatIsNoProgram) {
  const std::vector<std::string> sample = sample_episode();
  std::vector<DosCase> cases;
  const struct {
    const char* what;
    const char* comspec;
  } comspecs[] = {{"a batch file", "X.BAT"}, {"a pack", "PAK0.PAK"}, {"a directory", "MAPS"}};
  for (const auto& named : comspecs) {
    Files files = game_dir(sample, {1, 2});
    files["X.BAT"] = "@ECHO OFF\r\nECHO a batch file\r\n";
    DosCase c = texglean_case(std::string("a COMSPEC that names ") + named.what, files);
    c.unpacker_here = true;
    c.comspec = named.comspec;
    cases.push_back(c);
  }
  fx::expect_as_on_linux(cases);
}

TEST(DosTexglean, StatusesAsOnLinux) {
  const std::vector<std::string> sample = sample_episode();
  std::vector<DosCase> cases;

  Files unopenable = game_dir(sample, ALL_LOOSE);
  unopenable.erase(loose_name(3));
  unopenable[loose_name(3) + "/KEEP"] = "";
  cases.push_back(texglean_case("2: a map that is a directory", unopenable));
  DosCase argument = texglean_case("3: an argument", game_dir(sample, ALL_LOOSE));
  argument.args = {"X"};
  cases.push_back(argument);
  Files no_pack = game_dir(sample, ALL_LOOSE);
  no_pack.erase("PAK0.PAK");
  cases.push_back(texglean_case("3: no PAK0.PAK", no_pack));
  cases.push_back(texglean_case("4: no unpacker", game_dir(sample, {1, 2, 3, 4, 5, 6, 7})));
  Files wad_dir = game_dir(sample, ALL_LOOSE);
  wad_dir["QUAKETEX.WAD/KEEP"] = "";
  cases.push_back(texglean_case("5: QUAKETEX.WAD is a directory", wad_dir));
  // In the letters texglean creates it with, which Linux tells apart.
  Files temp_dir = game_dir(sample, ALL_LOOSE);
  temp_dir["~temp.hdr/KEEP"] = "";
  cases.push_back(texglean_case("6: ~temp.hdr is a directory", temp_dir));

  std::string negative_count = sample[3];
  fx::set_i32(negative_count, static_cast<std::size_t>(fx::get_i32(negative_count, 20)), -5);
  std::vector<std::string> damaged = sample;
  damaged[3] = negative_count;
  cases.push_back(texglean_case("7: a negative texture count", game_dir(damaged, ALL_LOOSE)));
  std::vector<std::string> cut = sample;
  cut[6] = sample[6].substr(0, sample[6].size() - 300);
  DosCase cut_packed = texglean_case("7: a packed map cut short", game_dir(cut, {1, 2, 3, 4, 5, 6, 8}));
  cut_packed.unpacker_here = true;
  cases.push_back(cut_packed);
  fx::expect_as_on_linux(cases);
}

// Tables around and far past what one 64 KiB block of offsets holds are
// harvested as on Linux: the table is read a batch at a time.
TEST(DosTexglean, LargeTextureTables) {
  const std::vector<std::string> sample = sample_episode();
  fx::MapSpec full;
  for (int i = 0; i < 16383; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "t%05d", i);
    full.slots.push_back(fx::texture(name, i % 64 == 0 ? 8 : 0, i % 64 == 0 ? 8 : 0));
  }
  std::vector<std::string> with_full = sample;
  with_full[1] = fx::make_map(full).bytes;

  // The most one 64 KiB block of offsets holds.
  fx::MapSpec largest;
  largest.slots.assign(16384, std::nullopt);
  largest.slots.back() = fx::texture("last", 16, 16);
  std::vector<std::string> with_largest = sample;
  with_largest[2] = fx::make_map(largest).bytes;
  // Far more than one 64 KiB block of offsets would hold.
  fx::MapSpec larger;
  larger.slots.assign(100000, std::nullopt);
  larger.slots[16384] = fx::texture("past64k", 8, 8);
  larger.slots.back() = fx::texture("last", 16, 16);
  std::vector<std::string> with_larger = sample;
  with_larger[0] = fx::make_map(larger).bytes;

  const std::vector<DosCase> cases{
      texglean_case("16,383 textures", game_dir(with_full, ALL_LOOSE)),
      texglean_case("16,384 slots", game_dir(with_largest, ALL_LOOSE)),
      texglean_case("100,000 slots", game_dir(with_larger, ALL_LOOSE)),
  };
  const std::vector<DosResult> dos = fx::run_in_dosbox(cases);
  ASSERT_EQ(dos.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    fx::expect_same(fx::run_on_linux(cases[i]), dos[i]);
  }
}

// On the console, texture names show only printable ASCII, as on a Linux
// terminal; into a file they go as stored. The odd names are in the last
// map, so that the screen still shows them at the end.
TEST(DosTexglean, ConsoleShowsNamesSafely) {
  if (!fx::have_terminal()) GTEST_SKIP() << "no pseudo-terminal here";
  std::vector<std::string> maps = sample_episode();
  fx::MapSpec odd;
  for (const char* name : {"\x1b[2Jclear", "tab\there", "caf\xe9", "plain"})
    odd.slots.push_back(fx::texture(name, 16, 16));
  maps[7] = fx::make_map(odd).bytes;
  std::vector<DosCase> cases{texglean_case("on the console", game_dir(maps, ALL_LOOSE)),
                             texglean_case("into a file", game_dir(maps, ALL_LOOSE))};
  cases[0].console_output = true;
  const std::vector<DosResult> dos = fx::expect_as_on_linux(cases);
  ASSERT_EQ(dos.size(), cases.size());
  EXPECT_NE(dos[0].out.find("  ?[2Jclear (16x16)\n"), std::string::npos) << dos[0].out;
}

// Status 8 on a full disk: the maps fill most of the floppy, and the WAD
// runs out of room. The output is the Linux run's up to the failed write;
// the WAD keeps its placeholder header and what the disk took, and
// ~TEMP.HDR stays.
TEST(DosTexglean, FullDisk) {
  std::vector<std::string> maps;
  for (int n = 1; n <= 8; ++n) {
    fx::MapSpec layout;
    layout.slots.push_back(fx::texture("big" + std::to_string(n) + "a", 256, 256));
    layout.slots.push_back(fx::texture("big" + std::to_string(n) + "b", 256, 256));
    maps.push_back(fx::make_map(layout).bytes);
  }
  DosCase full = texglean_case("the WAD does not fit", game_dir(maps, ALL_LOOSE));
  full.on_floppy = true;
  const std::vector<DosResult> dos = fx::run_in_dosbox({full});
  ASSERT_EQ(dos.size(), 1u);
  const DosResult linux_result = fx::run_on_linux(full);

  const std::string message = "ERROR: Could not write 'QUAKETEX.WAD'\n";
  const std::string& out = dos[0].out;
  ASSERT_GE(out.size(), message.size()) << out;
  EXPECT_EQ(out.substr(out.size() - message.size()), message) << out;
  const std::string before = out.substr(0, out.size() - message.size());
  EXPECT_EQ(linux_result.out.substr(0, before.size()), before);
  EXPECT_EQ(dos[0].err, "");
  EXPECT_EQ(dos[0].status, 8);
  EXPECT_EQ(dos[0].bare_line_ends, 0);

  for (const auto& [path, contents] : full.files)
    EXPECT_EQ(dos[0].files.at(path), contents) << path;
  const std::string& wad = dos[0].files.at("QUAKETEX.WAD");
  const std::string& complete = linux_result.files.at("QUAKETEX.WAD");
  ASSERT_GE(wad.size(), 12u);
  EXPECT_LT(wad.size(), complete.size());
  EXPECT_EQ(fx::get_i32(wad, 4), 0) << "the placeholder header's entry count";
  EXPECT_EQ(wad.substr(12), complete.substr(12, wad.size() - 12));
  EXPECT_EQ(dos[0].files.count("~TEMP.HDR"), 1u);
  EXPECT_EQ(dos[0].files.at("MAPS"), "<dir>");
  EXPECT_EQ(dos[0].files.size(), full.files.size() + 3) << "the maps, MAPS, the WAD and ~TEMP.HDR";
}

// What DOS says otherwise than Linux: its own path, a standard output that
// cannot be written (here open for reading only), a directory NULL:
// texglean cannot create the unpacker's output file there and says so,
// where sh refuses the command with a message of its own (status 1 both),
// and a map that the pack lacks: the unpacker's message is the same, and
// the second line says that it made no map.
TEST(DosTexglean, WhatDiffersOnDos) {
  const Files files = game_dir(sample_episode(), ALL_LOOSE);
  DosCase stripped = texglean_case("8: no palette", files);
  stripped.texglean_at = TexgleanAt::WITHOUT_PALETTE;
  DosCase unwritable = texglean_case("8: standard output cannot be written", files);
  unwritable.unwritable_output = true;
  DosCase null_dir = texglean_case("a directory NULL", game_dir(sample_episode(), {1, 2}));
  null_dir.unpacker_here = true;
  null_dir.files["NULL/KEEP"] = "";
  DosCase lacking = texglean_case("1: a map the pack lacks", game_dir(sample_episode(), {1, 2}, 5));
  lacking.unpacker_here = true;
  const std::vector<DosCase> cases{stripped, unwritable, null_dir, lacking};
  const std::vector<DosResult> dos = fx::run_in_dosbox(cases);
  ASSERT_EQ(dos.size(), cases.size());

  {
    SCOPED_TRACE(cases[0].what);
    DosResult expected = fx::run_on_linux(cases[0]);
    const std::string message = "ERROR: No palette at the end of '";
    expected.out =
        expected.out.substr(0, expected.out.find(message)) + message + "C:\\TGS\\TEXGLEAN.EXE'\n";
    fx::expect_same(expected, dos[0]);
  }
  {
    SCOPED_TRACE(cases[1].what);
    DosResult expected = fx::run_on_linux(texglean_case("", files));
    expected.out = "";
    expected.err = "ERROR: Could not write standard output\n";
    expected.status = 8;
    fx::expect_same(expected, dos[1]);
  }
  {
    SCOPED_TRACE(cases[2].what);
    DosResult expected = fx::run_on_linux(null_dir);
    EXPECT_NE(expected.err, "");
    expected.err = "";
    expected.out += "       The unpacker's output file 'NULL' cannot be created here.\n";
    fx::expect_same(expected, dos[2]);
  }
  SCOPED_TRACE(cases[3].what);
  DosResult expected = fx::run_on_linux(lacking);
  EXPECT_EQ(expected.status, 1);
  expected.out += "       The unpacker made no map.\n";
  fx::expect_same(expected, dos[3]);
}

// A stand-in for the shell, COMSPEC: it writes `words` into NULL, as a
// shell that cannot run the unpacker writes its message there, and ends.
std::string shell_that_says(const std::string& words) {
  const char code[] =
      "\xB4\x3C\x31\xC9\xBA\x1E\x01\xCD\x21"          // create NULL (at 11Eh)
      "\x89\xC3\xB4\x40\xB9__\xBA\x23\x01\xCD\x21"  // write the words (at 123h)
      "\xB4\x3E\xCD\x21\xB8\x00\x4C\xCD\x21"          // close it, end
      "NULL";
  std::string program(code, sizeof code);  // with the NUL that ends the name
  program.replace(program.find("__"), 2,
                  {static_cast<char>(words.size()), static_cast<char>(words.size() >> 8)});
  return program + words;
}

// When the unpacker made no map, the second line gives the first line of
// NULL that holds words, which is what the shell said, blanks and blank
// lines around it left out, cut to the screen's width and each byte that
// would act on the terminal shown as '?'; a NULL that holds none says that
// the unpacker made no map. The first line and the status stay; NULL is
// deleted.
TEST(DosTexglean, NamesWhatTheShellSaid) {
  const struct {
    const char* what;
    std::string words;
    std::string line;
  } rows[] = {
      {"MS-DOS's COMMAND.COM", "Program too big to fit in memory\r\n",
       "Program too big to fit in memory"},
      {"after blank lines", "\r\n   \r\n\n  Bad command or file name  \r\nmore\r\n",
       "Bad command or file name"},
      {"without a line end", "Out of memory", "Out of memory"},
      {"bytes that act on a terminal", "\x1b[2J\tgone\x07\r\n", "?[2J?gone?"},
      {"a line wider than the screen", std::string(100, 'w') + "\r\n", std::string(72, 'w')},
      {"only blanks", "  \r\n\r\n", "The unpacker made no map."},
      {"nothing", "", "The unpacker made no map."},
  };
  const std::vector<std::string> sample = sample_episode();
  std::vector<DosCase> cases;
  for (const auto& row : rows) {
    Files files = game_dir(sample, {2, 3, 4, 5, 6, 7, 8});
    files["SAYS.COM"] = shell_that_says(row.words);
    DosCase c = texglean_case(row.what, files);
    c.unpacker_here = true;
    c.comspec = "SAYS.COM";
    cases.push_back(c);
  }
  const std::vector<DosResult> dos = fx::run_in_dosbox(cases);
  ASSERT_EQ(dos.size(), cases.size());
  DosCase no_unpacker = texglean_case("", cases[0].files);
  const std::string before = fx::run_on_linux(no_unpacker).out;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    DosResult expected;
    expected.status = 1;
    expected.out = before.substr(0, before.find("E1M1 ") + 5) +
                   "\nERROR: 'maps/e1m1.bsp' does not exist and cannot be extracted from "
                   "'PAK0.PAK'.\n       " +
                   rows[i].line + "\n";
    expected.err = "";
    expected.files = cases[i].files;
    expected.files["MAPS"] = "<dir>";
    fx::expect_same(expected, dos[i]);
  }
}

}  // namespace
