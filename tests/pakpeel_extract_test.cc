// pakpeel's member extraction, run end to end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e.h"
#include "fixture_pack.h"
#include "pakpeel_run.h"

namespace {

using fx::PakpeelRun;

// Fills 55 of the field's 56 bytes. Both names stand above kArchive because namespace-scope
// objects in one file are initialised in the order of their definition, and kArchive is built from
// them.
const std::string kLongName(55, 'L');  // the longest name with its NUL in the field
const std::string kFullField(56, 'N');  // no NUL at all

// The order matters: a/x stands before b/x, so a request for the base name x must find a/x. The
// name with a NUL inside is built with an explicit length of 7, since a plain literal would stop
// at the NUL and lose the c/d that no request may match.
const std::string kArchive = fx::make_pack({
    {"a/x", "first x"},
    {"b/x", "second x"},
    {"maps/e1m1.bsp", "map data"},
    {"/rooted", "rooted data"},
    {"dir/", "nameless"},
    {"gfx/empty.lmp", ""},
    {std::string("a/b\0c/d", 7), "cut at NUL"},
    {"a/..", "dot dot"},
    {".", "dot"},
    {kLongName, "long"},
    {kFullField, "full field"},
});

const fx::Files kFiles{{"pak0.pak", kArchive}};

std::string extracted(const std::string& name, const std::string& base) {
  return "File '" + name + "' extracted to '" + base + "'\n";
}

std::string no_such_member(const std::string& requested) {
  return "File '" + requested + "' does not exist!\n";
}

std::string cannot_open(const std::string& name) {
  return "Cannot open packfile '" + name + "'!\n";
}

const std::string kUnexpectedEnd = "Unexpected end of file!\n";

// Bytes that differ from block to block and from 128 KiB to 128 KiB, so that
// a misplaced block or a repeated read shows.
std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  // i * 7 alone repeats every 256 bytes, which would make all 512-byte blocks alike. i / 512 adds
  // one per block but wraps after 256 blocks, or 131072 bytes, where the third term shifts the
  // values by 31. Byte 0 is 0, byte 512 is 1 and byte 131072 is 31.
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>((i * 7 + i / 512 + i / 131072 * 31) & 0xFF);
  return bytes;
}

// A header, then the directory of one entry, then `data`: the member's data
// can end at the end of the file, or stop short of what the entry claims.
std::string member_after_directory(const std::string& name, std::int32_t size,
                                   const std::string& data) {
  // The data starts right behind the one entry, at 12 + 64 = 76. `size` goes into the entry as
  // given, unchecked against data.size(), so a case can claim 1300 bytes and supply 1100.
  const auto position = static_cast<std::int32_t>(fx::kPackHeaderSize + fx::kPackEntrySize);
  return fx::pack_header("PACK", static_cast<std::int32_t>(fx::kPackHeaderSize),
                         static_cast<std::int32_t>(fx::kPackEntrySize)) +
         fx::pack_entry(name, position, size) + data;
}

// A header and one entry, with no member data at all.
std::string entry_only(const std::string& name, std::int32_t position, std::int32_t size) {
  return fx::pack_header("PACK", static_cast<std::int32_t>(fx::kPackHeaderSize),
                         static_cast<std::int32_t>(fx::kPackEntrySize)) +
         fx::pack_entry(name, position, size);
}

// The text after -x is compared with the stored name and with its base name, and the first member
// in directory order that fits either is taken. So -xx yields a/x, while -xb/x gets past it to the
// second member. The file goes into the working directory under the base name. In the last case
// the archive lies in store/, so the pak0.pak written is a different file.
TEST(PakpeelExtract, MatchesBaseOrWholeName) {
  const std::vector<PakpeelRun> cases = {
      {"the first base-name match wins", kFiles, {"-xx", "pak0.pak"}, extracted("a/x", "x"), "",
       0, {{"x", "first x"}}},
      {"a whole-name match writes the base name", kFiles, {"-xb/x", "pak0.pak"},
       extracted("b/x", "x"), "", 0, {{"x", "second x"}}},
      {"whole name with a directory", kFiles, {"-xmaps/e1m1.bsp", "pak0.pak"},
       extracted("maps/e1m1.bsp", "e1m1.bsp"), "", 0, {{"e1m1.bsp", "map data"}}},
      {"base name with a directory", kFiles, {"-xe1m1.bsp", "pak0.pak"},
       extracted("maps/e1m1.bsp", "e1m1.bsp"), "", 0, {{"e1m1.bsp", "map data"}}},
      {"a leading '/' is cut off", kFiles, {"-xrooted", "pak0.pak"},
       extracted("/rooted", "rooted"), "", 0, {{"rooted", "rooted data"}}},
      {"a leading '/' by whole name", kFiles, {"-x/rooted", "pak0.pak"},
       extracted("/rooted", "rooted"), "", 0, {{"rooted", "rooted data"}}},
      {"the name ends at its NUL", kFiles, {"-xb", "pak0.pak"}, extracted("a/b", "b"), "", 0,
       {{"b", "cut at NUL"}}},
      {"a 55-byte name", kFiles, {"-x" + kLongName, "pak0.pak"},
       extracted(kLongName, kLongName), "", 0, {{kLongName, "long"}}},
      {"a 56-byte name without NUL", kFiles, {"-x" + kFullField, "pak0.pak"},
       extracted(kFullField, kFullField), "", 0, {{kFullField, "full field"}}},
      {"size 0 makes an empty file", kFiles, {"-xempty.lmp", "pak0.pak"},
       extracted("gfx/empty.lmp", "empty.lmp"), "", 0, {{"empty.lmp", ""}}},
      {"an existing file is replaced", {{"pak0.pak", kArchive}, {"x", "older and longer"}},
       {"-xx", "pak0.pak"}, extracted("a/x", "x"), "", 0, {{"x", "first x"}}},
      {"an archive elsewhere with the member's name",
       {{"store/pak0.pak", fx::make_pack({{"old/pak0.pak", "inner"}})}},
       {"-xpak0.pak", "store/pak0.pak"}, extracted("old/pak0.pak", "pak0.pak"), "", 0,
       {{"pak0.pak", "inner"}}},
  };
  for (const PakpeelRun& c : cases) fx::expect_pakpeel_run(c);
}

// Both kinds of refusal end with status 1 and write no file. When no name fits, the message
// repeats the request. The last three cases do find a member, but an empty name, .. and . cannot
// name a file to write, so the message gives the base name instead.
TEST(PakpeelExtract, RefusesWithoutAMatch) {
  // A complete entry, at offset 12 in the archives that use it. Their headers place the directory
  // at 500 or -64, so finding ghost would mean that the walk had started right after the header.
  const std::string ghost = fx::pack_entry("ghost", 12, 0);
  // The 60 bytes kept of the entry's 64 hold the whole 56-byte name field and the position, and
  // only the size is missing. The name could be matched, so the walk must refuse the entry for its
  // length.
  const std::string partial_entry =
      fx::pack_header("PACK", 12, 64) + fx::pack_entry("tail", 12, 0).substr(0, 60);
  // Many requests sit one step from a real name. One more N makes 57 bytes against a field that is
  // full, where a comparison bounded by the field alone would accept the first 56.
  const std::vector<PakpeelRun> cases = {
      // The archive holds "dir/", whose empty base name a walk would match.
      {"nothing after -x", kFiles, {"-x", "pak0.pak"}, "", "No filename provided!\n", 1, {}},
      {"case-sensitive", kFiles, {"-xE1M1.BSP", "pak0.pak"}, "", no_such_member("E1M1.BSP"), 1,
       {}},
      {"no prefix match", kFiles, {"-xe1m1", "pak0.pak"}, "", no_such_member("e1m1"), 1, {}},
      {"no match on a longer request", kFiles, {"-xmaps/e1m1.bsp.old", "pak0.pak"}, "",
       no_such_member("maps/e1m1.bsp.old"), 1, {}},
      {"no suffix match", kFiles, {"-xaps/e1m1.bsp", "pak0.pak"}, "",
       no_such_member("aps/e1m1.bsp"), 1, {}},
      {"nothing after the NUL counts", kFiles, {"-xd", "pak0.pak"}, "", no_such_member("d"), 1,
       {}},
      {"a request longer than 55 bytes", kFiles, {"-x" + kLongName + "L", "pak0.pak"}, "",
       no_such_member(kLongName + "L"), 1, {}},
      {"a request longer than the field", kFiles, {"-x" + kFullField + "N", "pak0.pak"}, "",
       no_such_member(kFullField + "N"), 1, {}},
      {"directory at the end of the file", {{"pak0.pak", fx::pack_header("PACK", 12, 0)}},
       {"-xx", "pak0.pak"}, "", no_such_member("x"), 1, {}},
      {"directory beyond the end of the file",
       {{"pak0.pak", fx::pack_header("PACK", 500, 64) + ghost}}, {"-xghost", "pak0.pak"}, "",
       no_such_member("ghost"), 1, {}},
      {"negative directory offset", {{"pak0.pak", fx::pack_header("PACK", -64, 64) + ghost}},
       {"-xghost", "pak0.pak"}, "", no_such_member("ghost"), 1, {}},
      {"a partial entry is not read", {{"pak0.pak", partial_entry}}, {"-xtail", "pak0.pak"}, "",
       no_such_member("tail"), 1, {}},
      {"an empty base name", kFiles, {"-xdir/", "pak0.pak"}, "", cannot_open(""), 1, {}},
      {"base name ..", kFiles, {"-x..", "pak0.pak"}, "", cannot_open(".."), 1, {}},
      {"base name .", kFiles, {"-x.", "pak0.pak"}, "", cannot_open("."), 1, {}},
  };
  for (const PakpeelRun& c : cases) fx::expect_pakpeel_run(c);
}

// Output grows by 512-byte blocks, and a block that cannot be read in full is not written. With
// 1100 of 1300 bytes present, the file keeps 2 * 512 = 1024. With 1050 of 1100, the last part
// block needs 76 bytes and finds 26, so the file again ends at 1024.
TEST(PakpeelExtract, CopiesInWholeBlocks) {
  const std::string two_blocks = pattern(1024);
  const std::string large = pattern(200000);
  // Past two reads of 1024 blocks, with a part block at the end.
  const std::string several_reads = pattern(2 * 1024 * 512 + 700);
  // A read of 1024 blocks is 524288 bytes. With 600100 present, the second read brings 148 whole
  // blocks, so the file keeps 1172 * 512 = 600064. The cases at the end pin the order of steps: a
  // negative size or position is refused before the output file is opened, so its old contents
  // survive, whereas a position past the end shows only on reading, when they are already gone.
  const std::vector<PakpeelRun> cases = {
      {"blocks ending at the end of the archive",
       {{"pak0.pak", member_after_directory("big.bin", 1024, two_blocks)}},
       {"-xbig.bin", "pak0.pak"}, extracted("big.bin", "big.bin"), "", 0,
       {{"big.bin", two_blocks}}},
      {"more than a stream buffer", {{"pak0.pak", fx::make_pack({{"large.bin", large}})}},
       {"-xlarge.bin", "pak0.pak"}, extracted("large.bin", "large.bin"), "", 0,
       {{"large.bin", large}}},
      {"short in a whole block",
       {{"pak0.pak", member_after_directory("short.bin", 1300, pattern(1100))}},
       {"-xshort.bin", "pak0.pak"}, "", kUnexpectedEnd, 1, {{"short.bin", pattern(1024)}}},
      {"short in the last part block",
       {{"pak0.pak", member_after_directory("short.bin", 1100, pattern(1050))}},
       {"-xshort.bin", "pak0.pak"}, "", kUnexpectedEnd, 1, {{"short.bin", pattern(1024)}}},
      {"more than two reads of blocks", {{"pak0.pak", fx::make_pack({{"huge.bin", several_reads}})}},
       {"-xhuge.bin", "pak0.pak"}, extracted("huge.bin", "huge.bin"), "", 0,
       {{"huge.bin", several_reads}}},
      {"short in the second read of blocks",
       {{"pak0.pak", member_after_directory("short.bin", 1200000, pattern(600100))}},
       {"-xshort.bin", "pak0.pak"}, "", kUnexpectedEnd, 1, {{"short.bin", pattern(600064)}}},
      {"short after more than a stream buffer",
       {{"pak0.pak", member_after_directory("short.bin", 200000, pattern(150000))}},
       {"-xshort.bin", "pak0.pak"}, "", kUnexpectedEnd, 1, {{"short.bin", pattern(149504)}}},
      {"position beyond the end", {{"pak0.pak", entry_only("far.bin", 100000, 1)}},
       {"-xfar.bin", "pak0.pak"}, "", kUnexpectedEnd, 1, {{"far.bin", ""}}},
      {"an existing file is emptied before the short read",
       {{"pak0.pak", entry_only("far.bin", 100000, 600)}, {"far.bin", "older contents"}},
       {"-xfar.bin", "pak0.pak"}, "", kUnexpectedEnd, 1, {{"far.bin", ""}}},
      {"size 0 beyond the end", {{"pak0.pak", entry_only("far.bin", 100000, 0)}},
       {"-xfar.bin", "pak0.pak"}, extracted("far.bin", "far.bin"), "", 0, {{"far.bin", ""}}},
      {"negative size leaves the existing file",
       {{"pak0.pak", entry_only("neg.bin", 12, -1)}, {"neg.bin", "kept"}},
       {"-xneg.bin", "pak0.pak"}, "", kUnexpectedEnd, 1, {}},
      {"negative size creates nothing", {{"pak0.pak", entry_only("neg.bin", 12, INT32_MIN)}},
       {"-xneg.bin", "pak0.pak"}, "", kUnexpectedEnd, 1, {}},
      {"negative position leaves the existing file",
       {{"pak0.pak", entry_only("neg.bin", -12, 4)}, {"neg.bin", "kept"}},
       {"-xneg.bin", "pak0.pak"}, "", kUnexpectedEnd, 1, {}},
  };
  for (const PakpeelRun& c : cases) fx::expect_pakpeel_run(c);
}

// Runs that rely on POSIX file names and links.

TEST(PakpeelExtractPosix, KeepsBackslashAndColonInNames) {
  if (fx::windows()) GTEST_SKIP() << "on Windows '\\' and ':' lead out of the file name";
  const std::string name = "dir\\file:1";
  // Only '/' separates directories here. If '\' did so too, the base name would shrink to file:1
  // and the file would be written under that name.
  fx::expect_pakpeel_run({"'\\' and ':' are plain characters",
                          {{"pak0.pak", fx::make_pack({{"sub/" + name, "data"}})}},
                          {"-x" + name, "pak0.pak"}, extracted("sub/" + name, name), "", 0,
                          {{name, "data"}}});
}

TEST(PakpeelExtractPosix, KeepsWindowsDeviceNamesAsFiles) {
  if (fx::windows()) GTEST_SKIP() << "Windows reserves these names for devices";
  // The names vary in case, extension and trailing dot, and the last ends in the lone byte 0xB9,
  // which is not valid UTF-8. The file must appear under exactly the stored spelling.
  for (const std::string name :
       {"nul", "Con.bsp", "aux.", "com1", "LPT9.txt", "conout$", "CLOCK$", "com0", "lpt\xB9"})
    fx::expect_pakpeel_run({name, {{"pak0.pak", fx::make_pack({{"dev/" + name, "data"}})}},
                            {"-x" + name, "pak0.pak"}, extracted("dev/" + name, name), "", 0,
                            {{name, "data"}}});
}

// Opening the output for writing would empty the archive while it is still being read. Each run
// reaches the archive's own file by a different route and must fail with the archive unchanged.
TEST(PakpeelExtractPosix, NeverWritesOverTheArchive) {
  const fx::Files files{{"pak0.pak", fx::make_pack({{"old/pak0.pak", "inner"},
                                                     {"old/link.pak", "inner"},
                                                     {"old/hard.pak", "inner"}})}};
  const std::string same_name = cannot_open("pak0.pak");
  fx::expect_pakpeel_run(
      {"the archive's own name", files, {"-xpak0.pak", "pak0.pak"}, "", same_name, 1, {}});
  fx::expect_pakpeel_run(
      {"the archive by another path", files, {"-xpak0.pak", "./pak0.pak"}, "", same_name,
       1, {}});
  fx::expect_pakpeel_run({"a symbolic link to the archive", files, {"-xlink.pak", "pak0.pak"},
                          "", cannot_open("link.pak"), 1, {}},
                         {{{"link.pak", "pak0.pak"}}, {}});
  // A hard link has no target to resolve, since both names belong to the file equally. Only the
  // file's identity, its device and inode on POSIX, shows that they are one file.
  fx::expect_pakpeel_run({"a hard link to the archive", files, {"-xhard.pak", "pak0.pak"}, "",
                          cannot_open("hard.pak"), 1, {}},
                         {{}, {{"hard.pak", "pak0.pak"}}});
}

TEST(PakpeelExtractPosix, ReportsAFailedWrite) {
  if (fx::windows()) GTEST_SKIP() << "/dev/full is a Linux device";
  // /dev/full can be opened, but each write to it fails for lack of space. Linking x to it lets
  // the run get past the opening and fail at the write.
  const fx::PakpeelLinks full_disk{{{"x", "/dev/full"}}, {}};
  const std::vector<std::pair<std::string, std::string>> members = {
      // The member's file is unbuffered: each write itself fails.
      {"shorter than a block: the write of the part block", "a few bytes"},
      {"many blocks: the first write of whole blocks", pattern(300000)},
  };
  for (const auto& [what, data] : members)
    fx::expect_pakpeel_run({what, {{"pak0.pak", fx::make_pack({{"a/x", data}})}},
                            {"-xx", "pak0.pak"}, "", "Cannot write file 'x'!\n", 1, {}},
                           full_disk);
}

}  // namespace
