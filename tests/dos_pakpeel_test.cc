// PAKPEEL.EXE and LUMPGRAB.EXE in DOSBox against the Linux programs on the
// same inputs: both output streams (DOS text with CR LF), the status and
// every file each case leaves. The cases of a test share one DOSBox start.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "bytes.h"
#include "dosbox.h"
#include "fixture_bsp.h"
#include "fixture_pack.h"

namespace {

using fx::DosCase;
using fx::DosResult;

std::string real_map(const std::string& name) {
  return fx::read_file(std::string(TEST_DATA_DIR) + "/" + name);
}

// The map's number sets both the count of textures and their names, so no two sample maps list the
// same. The first size cycles through 16, 32 and 64: sample_map(3) has five slots, tex3_0 to
// tex3_4, with 16, 32, 64, 16 and 32, each by 16.
fx::MapSpec sample_map(int number) {
  fx::MapSpec layout;
  for (int i = 0; i < 2 + number; ++i)
    layout.slots.push_back(
        fx::texture("tex" + std::to_string(number) + "_" + std::to_string(i), 16 << (i % 3), 16));
  return layout;
}

// The sample episode's eight maps and the two real maps in one pack.
std::string sample_pack() {
  // default.cfg is the one member outside maps/; the cases that extract something other than a map
  // ask for it.
  std::vector<fx::PackMember> members{{"default.cfg", "bind ESCAPE togglemenu\n"}};
  // The numbers stop at 8 on purpose: the "no such member" cases ask for e1m9.bsp, so a ninth map
  // here would turn them into successful extractions.
  for (int n = 1; n <= 8; ++n)
    members.push_back({"maps/e1m" + std::to_string(n) + ".bsp", fx::make_map(sample_map(n)).bytes});
  members.push_back({"maps/b_bh100.bsp", real_map("b_bh100.bsp")});
  members.push_back({"maps/b_rock0.bsp", real_map("b_rock0.bsp")});
  return fx::make_pack(members);
}

TEST(DosPakpeel, ListsAndExtractsAsOnLinux) {
  const std::string pack = sample_pack();
  // Every case starts with both archives, also those that name only one or none, so a run that
  // touches the other one shows up in the comparison of files.
  const std::map<std::string, std::string> files{
      {"PAK0.PAK", pack},
      {"SUB/REAL.PAK", fx::make_pack({{"maps/b_bh100.bsp", real_map("b_bh100.bsp")},
                                      {"maps/b_rock0.bsp", real_map("b_rock0.bsp")}})}};
  // Each row gives a title, the files to start with, the program and its arguments. No expected
  // output stands here: the Linux run of the same row supplies it.
  std::vector<DosCase> cases{
      {"plain list", files, "pakpeel", {"PAK0.PAK"}},
      {"-l", files, "pakpeel", {"-l", "PAK0.PAK"}},
      {"-lv", files, "pakpeel", {"-lv", "PAK0.PAK"}},
      {"-lv of the real maps by a path with /", files, "pakpeel", {"-lv", "SUB/REAL.PAK"}},
      {"-x by base name", files, "pakpeel", {"-xe1m3.bsp", "PAK0.PAK"}},
      {"-x by whole name", files, "pakpeel", {"-xmaps/e1m8.bsp", "PAK0.PAK"}},
      {"-x a real map", files, "pakpeel", {"-xb_bh100.bsp", "SUB/REAL.PAK"}},
      {"-x outside the maps", files, "pakpeel", {"-xdefault.cfg", "PAK0.PAK"}},
      {"usage without arguments", files, "pakpeel", {}},
      {"usage for an option alone", files, "pakpeel", {"-l"}},
      {"usage for an unknown mode", files, "pakpeel", {"-q", "PAK0.PAK"}},
  };
  fx::expect_as_on_linux(cases);
}

TEST(DosPakpeel, ErrorCodesAsOnLinux) {
  // The header places a directory of 64 bytes, one entry, right behind its own 12 bytes, so the
  // archive is 76 bytes long. Its entry claims 5000 bytes from offset 0: the directory can be
  // read, but the member's data cannot.
  std::string past_end = fx::pack_header("PACK", 12, 64) + fx::pack_entry("short.bin", 0, 5000);
  // SELF.PAK holds a member of its own name, so extracting that member would write over the
  // archive being read.
  const std::map<std::string, std::string> files{
      {"PAK0.PAK", sample_pack()},
      {"NOTPACK.PAK", "WAD2 and more"},
      {"PASTEND.PAK", past_end},
      {"SELF.PAK", fx::make_pack({{"SELF.PAK", "replaces its own archive"}})}};
  // The number that opens a title is the error code the case is after. Codes 5 and 6 need a full
  // disk and an unwritable output, and have their cases in FullDiskAsOnLinux and WhatDiffersOnDos.
  std::vector<DosCase> cases{
      {"0: no archive", files, "pakpeel", {"-l", "MISSING.PAK"}},
      {"0: the archive itself as the member's file", files, "pakpeel", {"-xSELF.PAK", "SELF.PAK"}},
      {"1: not a packfile", files, "pakpeel", {"-l", "NOTPACK.PAK"}},
      {"2: no file name", files, "pakpeel", {"-x", "PAK0.PAK"}},
      {"3: no such member", files, "pakpeel", {"-xe1m9.bsp", "PAK0.PAK"}},
      {"4: member past the end", files, "pakpeel", {"-xshort.bin", "PASTEND.PAK"}},
  };
  fx::expect_as_on_linux(cases);
}

TEST(DosPakpeel, WhatDiffersOnDos) {
  // The member names are chosen to clash with DOS: two are devices, and self.pak is the archive
  // itself once the pack is stored as SELF.PAK. CLOCK$ lies under maps/ but is asked for by its
  // base name, so the device name only appears once the directory is dropped.
  const std::string pack = fx::make_pack({{"maps/e1m1.bsp", std::string(3000, 'm')},
                                          {"nul.txt", "a device"},
                                          {"self.pak", "replaces its own archive"},
                                          {"maps/CLOCK$", "the clock"}});
  const std::map<std::string, std::string> files{{"PAK0.PAK", pack}};
  // Handle 1 open for reading only: every write to it fails.
  DosCase unwritable{"6: standard output cannot be written", files, "pakpeel", {"-l", "PAK0.PAK"}};
  unwritable.unwritable_output = true;
  struct Case {
    DosCase run;
    // What DOS gives is what Linux gives for these arguments; or, where
    // there are none, this refusal with status 1.
    std::vector<std::string> as_on_linux_with;
    // The next three fields count only when as_on_linux_with is empty; otherwise the Linux run
    // replaces them, and a row can leave them out.
    std::string out = "";
    std::string err = "";
    std::map<std::string, std::string> left = {};
  };
  const std::vector<Case> cases{
      // DOS finds names in any letter case.
      {{"a lower-case archive name", files, "pakpeel", {"-lv", "pak0.pak"}}, {"-lv", "PAK0.PAK"}},
      // A device name is no file: refused as on Windows.
      {{"a member named as a device", files, "pakpeel", {"-xnul.txt", "PAK0.PAK"}},
       {},
       "PAKPEEL 1.01.\n",
       "Cannot open packfile 'nul.txt'!\n",
       files},
      // self.pak is SELF.PAK, the archive.
      {{"the archive in other letters", {{"SELF.PAK", pack}}, "pakpeel",
        {"-xself.pak", "SELF.PAK"}},
       {},
       "PAKPEEL 1.01.\n",
       "Cannot open packfile 'self.pak'!\n",
       {{"SELF.PAK", pack}}},
      {unwritable, {}, "", "Cannot write to standard output!\n", files},
      {{"the clock device", files, "pakpeel", {"-xCLOCK$", "PAK0.PAK"}},
       {},
       "PAKPEEL 1.01.\n",
       "Cannot open packfile 'CLOCK$'!\n",
       files},
  };
  // The runs keep the order of the cases, so dos[i] belongs to cases[i]; one call runs them all in
  // a single DOSBox start.
  std::vector<DosCase> runs;
  for (const Case& c : cases) runs.push_back(c.run);
  const std::vector<DosResult> dos = fx::run_in_dosbox(runs);
  // The loop indexes dos by the cases, so a missing result has to end the test here.
  ASSERT_EQ(dos.size(), cases.size());

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.run.what);
    if (!c.as_on_linux_with.empty()) {
      // Only the arguments change for the Linux run. With pak0.pak typed on DOS, Linux is given
      // PAK0.PAK, because its file names distinguish the letter case.
      DosCase on_linux = c.run;
      on_linux.args = c.as_on_linux_with;
      fx::expect_same(fx::run_on_linux(on_linux), dos[i]);
      continue;
    }
    EXPECT_EQ(dos[i].out, c.out);
    EXPECT_EQ(dos[i].err, c.err);
    EXPECT_EQ(dos[i].status, 1);
    // fx::compare returns an empty text when the files agree, so a difference is printed as the
    // failure itself.
    EXPECT_EQ(fx::compare(c.left, dos[i].files), "");
    // The expected texts are written with a plain \n; this count is what checks that DOS ended its
    // lines with CR LF.
    EXPECT_EQ(dos[i].bare_line_ends, 0);
  }
}

// Code 5: the member's file fills the floppy. As on Linux into /dev/full,
// the report is the write's failure; the file keeps what the disk took,
// and the archive stays whole.
TEST(DosPakpeel, FullDiskAsOnLinux) {
  // The archive has to fit on the floppy and leave too little room for a second copy of these
  // 1,000,000 bytes. A smaller member could be written whole, and the test would lose its point.
  std::string member(1000 * 1000, '\0');
  // The term i * 7 alone repeats every 256 bytes; i / 4096 adds one for each block of 4096. Byte 0
  // is 0 and byte 4096 is 1, so a block that is skipped, doubled or misplaced does not match. The
  // blocks repeat only after 1 MiB, which this member does not reach.
  for (std::size_t i = 0; i < member.size(); ++i)
    member[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
  const std::string pack = fx::make_pack({{"maps/big.bin", member}});
  DosCase full{"a member larger than the free space", {{"BIG.PAK", pack}}, "pakpeel",
               {"-xbig.bin", "BIG.PAK"}};
  full.on_floppy = true;
  const std::vector<DosResult> dos = fx::run_in_dosbox({full});
  ASSERT_EQ(dos.size(), 1u);
  EXPECT_EQ(dos[0].out, "PAKPEEL 1.01.\n");
  EXPECT_EQ(dos[0].err, "Cannot write file 'big.bin'!\n");
  EXPECT_EQ(dos[0].status, 1);
  EXPECT_EQ(dos[0].bare_line_ends, 0);
  // Exactly the archive and the partial file may be there; the lookups by name below would throw
  // if one were missing.
  ASSERT_EQ(dos[0].files.size(), 2u);
  EXPECT_EQ(dos[0].files.at("BIG.PAK"), pack);
  // The member is asked for as big.bin, but DOS keeps the name in capitals.
  const std::string& kept = dos[0].files.at("BIG.BIN");
  // How much fits depends on the floppy's free space, so the size is only bounded: something was
  // written, but not everything. What was written must be the unchanged start of the member.
  EXPECT_GT(kept.size(), 0u);
  EXPECT_LT(kept.size(), member.size());
  EXPECT_EQ(kept, member.substr(0, kept.size()));
}

// On the console, names show only printable ASCII, as on a Linux terminal;
// into a file they go as stored.
TEST(DosPakpeel, ConsoleShowsNamesSafely) {
  if (!fx::have_terminal()) GTEST_SKIP() << "no pseudo-terminal here";
  // The name with the bell is split into two literals because a \x escape takes every hex digit
  // that follows: the b and e of "bell" would otherwise become part of it.
  const std::map<std::string, std::string> files{
      {"PAK0.PAK", fx::make_pack({{"maps/e\x1b[2Jx.bsp", "a"},
                                  {"\x07"
                                   "bell.wav",
                                   "b"},
                                  {"caf\xe9.lmp", "c"},
                                  {"maps/\x01odd/e1m1.bsp", "d"}})}};
  std::vector<DosCase> cases{
      {"-lv on the console", files, "pakpeel", {"-lv", "PAK0.PAK"}},
      {"-x on the console", files, "pakpeel", {"-xe1m1.bsp", "PAK0.PAK"}},
      {"-lv into a file", files, "pakpeel", {"-lv", "PAK0.PAK"}},
  };
  // The third case keeps its output in a file and so covers the names as stored, with the same
  // arguments as the first.
  cases[0].console_output = true;
  cases[1].console_output = true;
  const std::vector<DosResult> dos = fx::expect_as_on_linux(cases);
  ASSERT_EQ(dos.size(), cases.size());
  // The comparison above shows only that both systems agree; this pins what they agree on. The
  // escape byte alone becomes a question mark, while the printable [2J after it stays.
  EXPECT_NE(dos[0].out.find(" maps/e?[2Jx.bsp\n"), std::string::npos) << dos[0].out;
}

// A sample of the damaged archives that the sweep makes: truncations of a
// small archive, and seeded mutations of its header and directory fields.
TEST(DosPakpeel, DamagedArchivesAsOnLinux) {
  const std::string seed = fx::make_pack({{"maps/e1m1.bsp", std::string(700, 'm')},
                                          {"gfx/palette.lmp", std::string(768, 'p')},
                                          {"end.txt", "the last member\n"}});
  std::vector<std::string> archives;
  // The sizes run 0, 37, 74 and so on: an empty file, then cuts at shifting places in the header,
  // data and directory. The whole archive is not among them.
  for (std::size_t size = 0; size < seed.size(); size += 37)
    archives.push_back(seed.substr(0, size));
  // The fixed seed makes a repeated run build the same archives, so the number in a failing title
  // leads back to its archive.
  std::mt19937 rng(22);
  // Values at the edges of what a field may hold: zero, negative, the sizes of the header (12), an
  // entry (64) and the first member (700), the archive's own length, one far beyond it, and both
  // ends of the 32-bit range.
  const std::int32_t values[] = {
      0, -1, 1, 12, 64, 700, 1000000, INT32_MAX, INT32_MIN, static_cast<std::int32_t>(seed.size())};
  const std::size_t directory = static_cast<std::size_t>(fx::get_i32(seed, 4));
  // Bytes 4 and 8 of the header hold the directory's offset and length. In each entry, 56 and 60
  // hold the member's offset and size; with three members that makes eight fields to damage.
  std::vector<std::size_t> fields{4, 8};
  for (std::size_t at = directory; at < seed.size(); at += fx::kPackEntrySize) {
    fields.push_back(at + 56);
    fields.push_back(at + 60);
  }
  for (int i = 0; i < 40; ++i) {
    // Each mutation starts from the intact archive, so one field at most is wrong. A draw can also
    // repeat another or hit the value already there.
    std::string archive = seed;
    fx::set_i32(archive, fields[rng() % fields.size()], values[rng() % std::size(values)]);
    archives.push_back(archive);
  }

  std::vector<DosCase> cases;
  // The truncations come first, so a low number gives the cut directly: archive 3 holds the first
  // 111 bytes.
  for (std::size_t i = 0; i < archives.size(); ++i) {
    const std::map<std::string, std::string> files{{"A.PAK", archives[i]}};
    const std::string what = "archive " + std::to_string(i);
    cases.push_back({what + " -lv", files, "pakpeel", {"-lv", "A.PAK"}});
    cases.push_back({what + " -x", files, "pakpeel", {"-xe1m1.bsp", "A.PAK"}});
  }
  fx::expect_as_on_linux(cases);
}

// A member of 20 MB and a directory of 10,000 entries, in the program's
// fixed 64 KiB.
TEST(DosPakpeel, LargeMembersAndDirectoriesAsOnLinux) {
  // Far more than 64 KiB, so the member can only pass through memory in pieces.
  std::string big(20 * 1024 * 1024, '\0');
  for (std::size_t i = 0; i < big.size(); ++i)
    big[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
  std::vector<fx::PackMember> many;
  // At 64 bytes an entry the directory takes 640,000 bytes, so it cannot be held in memory whole
  // either.
  for (int i = 0; i < 10000; ++i) many.push_back({"sound/s" + std::to_string(i) + ".wav", "x"});
  const std::vector<DosCase> cases{
      {"a 20 MB member",
       {{"BIG.PAK", fx::make_pack({{"big.bin", big}})}},
       "pakpeel",
       {"-xbig.bin", "BIG.PAK"}},
      {"10,000 entries", {{"MANY.PAK", fx::make_pack(many)}}, "pakpeel", {"-lv", "MANY.PAK"}},
  };
  fx::expect_as_on_linux(cases);
}

TEST(DosLumpgrab, UnpacksAndRefusesAsOnLinux) {
  const std::string pack = sample_pack();
  const std::map<std::string, std::string> files{{"PAK0.PAK", pack}};
  std::map<std::string, std::string> with_maps = files;
  // The older map has other contents and another length, so a file that was not fully replaced
  // differs from the Linux result.
  with_maps["MAPS/E1M1.BSP"] = "an older map";
  // The directory claims 6400 bytes, a hundred entries, in a file of 76 bytes. The one entry
  // present is well formed, so only the directory's length is at fault.
  const std::string outside =
      fx::pack_header("PACK", 12, 6400) + fx::pack_entry("maps/e1m1.bsp", 0, 10);
  // Here the directory is in order and the member is not: 5000 bytes from offset 0 of a 76-byte
  // file.
  const std::string past_end =
      fx::pack_header("PACK", 12, 64) + fx::pack_entry("maps/e1m1.bsp", 0, 5000);
  // Linux gets the same arguments as DOS, also in the rows with other letters, so both programs
  // must treat those names alike.
  const std::vector<DosCase> cases{
      {"a map into a new MAPS", files, "lumpgrab", {"PAK0.PAK", "-e", "maps/e1m1.bsp"}},
      {"a map over an older one", with_maps, "lumpgrab", {"PAK0.PAK", "-e", "maps/e1m1.bsp"}},
      {"a member in other letters", files, "lumpgrab", {"PAK0.PAK", "-e", "MAPS/E1M5.BSP"}},
      {"the pack in other letters", files, "lumpgrab", {"pak0.pak", "-e", "maps/e1m2.bsp"}},
      {"a member outside the maps", files, "lumpgrab", {"PAK0.PAK", "-e", "default.cfg"}},
      {"a real map", files, "lumpgrab", {"PAK0.PAK", "-e", "maps/b_bh100.bsp"}},
      {"usage without arguments", files, "lumpgrab", {}},
      {"usage for another option", files, "lumpgrab", {"PAK0.PAK", "-x", "maps/e1m1.bsp"}},
      {"a path that leaves", files, "lumpgrab", {"PAK0.PAK", "-e", "../e1m1.bsp"}},
      {"a path from the root", files, "lumpgrab", {"PAK0.PAK", "-e", "/maps/e1m1.bsp"}},
      {"a path with a drive", files, "lumpgrab", {"PAK0.PAK", "-e", "C:e1m1.bsp"}},
      {"a path with an empty level", files, "lumpgrab", {"PAK0.PAK", "-e", "maps//e1m1.bsp"}},
      {"no pack", {}, "lumpgrab", {"PAK0.PAK", "-e", "maps/e1m1.bsp"}},
      {"not a pack", {{"PAK0.PAK", "WAD2...."}}, "lumpgrab", {"PAK0.PAK", "-e", "maps/e1m1.bsp"}},
      {"no such member", files, "lumpgrab", {"PAK0.PAK", "-e", "maps/e1m9.bsp"}},
      {"a directory outside the file",
       {{"PAK0.PAK", outside}},
       "lumpgrab",
       {"PAK0.PAK", "-e", "maps/e1m1.bsp"}},
      {"a member past the end",
       {{"PAK0.PAK", past_end}},
       "lumpgrab",
       {"PAK0.PAK", "-e", "maps/e1m1.bsp"}},
      {"the pack itself",
       {{"SELF.PAK", fx::make_pack({{"SELF.PAK", "replaces its own pack"}})}},
       "lumpgrab",
       {"SELF.PAK", "-e", "SELF.PAK"}},
  };
  fx::expect_as_on_linux(cases);
}

// DOS knows the pack by its full name in any letter case, and writes the
// member first to a name with the extension .$$$: refused when either is
// the pack.
TEST(DosLumpgrab, RefusesThePackItself) {
  // Each member is matched to one way of naming the archive on DOS; the same pack is stored under
  // a different file name in each case below.
  const std::string pack =
      fx::make_pack({{"self.pak", "x"}, {"Paks/Self.Pak", "y"}, {"e1m1.bsp", "z"},
                     {"selfpack.pakage", "w"}});
  struct Case {
    DosCase run;
    std::string err;
    std::map<std::string, std::string> left;  // every entry the directory holds afterwards
  };
  // The expected texts are written out because there is no Linux run to compare with: where letter
  // case counts, self.pak and SELF.PAK are two files and nothing needs refusing.
  const std::vector<Case> cases{
      {{"the pack in other letters", {{"SELF.PAK", pack}}, "lumpgrab",
        {"SELF.PAK", "-e", "self.pak"}},
       "lumpgrab: refused 'self.pak': it is the archive itself\n",
       {{"SELF.PAK", pack}}},
      {{"in a directory", {{"PAKS/SELF.PAK", pack}}, "lumpgrab",
        {"paks/self.pak", "-e", "Paks/Self.Pak"}},
       "lumpgrab: refused 'Paks/Self.Pak': it is the archive itself\n",
       {{"PAKS", "<dir>"}, {"PAKS/SELF.PAK", pack}}},
      {{"the temporary file", {{"E1M1.$$$", pack}}, "lumpgrab", {"E1M1.$$$", "-e", "e1m1.bsp"}},
       "lumpgrab: refused 'e1m1.bsp': its temporary file 'e1m1.$$$' is the archive\n",
       {{"E1M1.$$$", pack}}},
      // DOS cuts a name to eight letters and an extension of three.
      {{"a name that DOS cuts to the pack's", {{"SELFPACK.PAK", pack}}, "lumpgrab",
        {"SELFPACK.PAK", "-e", "selfpack.pakage"}},
       "lumpgrab: refused 'selfpack.pakage': it is the archive itself\n",
       {{"SELFPACK.PAK", pack}}},
  };
  std::vector<DosCase> runs;
  for (const Case& c : cases) runs.push_back(c.run);
  const std::vector<DosResult> dos = fx::run_in_dosbox(runs);
  ASSERT_EQ(dos.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].run.what);
    EXPECT_EQ(dos[i].out, "");
    EXPECT_EQ(dos[i].err, cases[i].err);
    EXPECT_EQ(dos[i].status, 1);
    // The archive must be unchanged and nothing may be added, so a temporary file or a new
    // directory left by a refused run fails here.
    EXPECT_EQ(fx::compare(cases[i].left, dos[i].files), "");
    EXPECT_EQ(dos[i].bare_line_ends, 0);
  }
}

}  // namespace
