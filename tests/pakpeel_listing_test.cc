// pakpeel's command line, archive check and listing, run end to end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bytes.h"
#include "e2e.h"
#include "fixture_pack.h"
#include "pakpeel_run.h"

namespace {

using fx::PakpeelRun;

// Members at positions 12, 20 and 25; the last one is empty; the directory
// ends exactly at the end of the file.
const std::string kArchive = fx::make_pack({
    {"maps/e1m1.bsp", "BSP data"},
    {"progs.dat", "progs"},
    {"gfx/empty.lmp", ""},
});

const std::string kPlain =
    "  maps/e1m1.bsp\n"
    "  progs.dat\n"
    "  gfx/empty.lmp\n";

// The size is right-aligned in nine columns after two spaces, and the position has eight
// upper-case hex digits. Data starts behind the 12-byte header, so the positions are 12, 12 + 8 =
// 20 and 20 + 5 = 25, or 0x0C, 0x14 and 0x19.
const std::string kVerbose =
    "          8 0x0000000C maps/e1m1.bsp\n"
    "          5 0x00000014 progs.dat\n"
    "          0 0x00000019 gfx/empty.lmp\n";

const std::string kNotPackfile = "'pak0.pak' is not a Quake packfile!\n";

// A header pointing at a directory made of `entries`, right after it.
std::string directory_only(const std::vector<std::string>& entries) {
  std::string directory;
  for (const std::string& entry : entries) directory += entry;
  return fx::pack_header("PACK", static_cast<std::int32_t>(fx::kPackHeaderSize),
                         static_cast<std::int32_t>(directory.size())) +
         directory;
}

std::string with_directory_length(std::string archive, std::int32_t length) {
  // The length is the third header field, at byte 8, after the magic and the directory offset.
  // `archive` is taken by value, so the caller's kArchive stays as it is.
  fx::set_i32(archive, 8, length);
  return archive;
}

TEST(PakpeelCommandLine, ChoosesModeOrUsage) {
  const fx::Files archive{{"pak0.pak", kArchive}};
  const std::string& usage = fx::kPakpeelUsage;
  // Usage goes to standard output with status 0. After -l only the next character matters: v makes
  // the listing verbose whatever follows it, while V or x leaves it plain. -q with a missing
  // archive fails on opening, but -L with a good one gets the usage, so an unknown letter is
  // judged only after the archive has been opened.
  const std::vector<PakpeelRun> cases = {
      {"no arguments", archive, {}, usage, "", 0, {}},
      {"a plain argument lists plainly", archive, {"pak0.pak"}, kPlain, "", 0, {}},
      {"-l lists plainly", archive, {"-l", "pak0.pak"}, kPlain, "", 0, {}},
      {"-lv is verbose", archive, {"-lv", "pak0.pak"}, kVerbose, "", 0, {}},
      {"-lverbose is verbose", archive, {"-lverbose", "pak0.pak"}, kVerbose, "", 0, {}},
      {"-lvx is verbose", archive, {"-lvx", "pak0.pak"}, kVerbose, "", 0, {}},
      {"-lV is plain", archive, {"-lV", "pak0.pak"}, kPlain, "", 0, {}},
      {"-lx is plain", archive, {"-lx", "pak0.pak"}, kPlain, "", 0, {}},
      {"-l without an archive", archive, {"-l"}, usage, "", 0, {}},
      {"-L: mode letters are case-sensitive", archive, {"-L", "pak0.pak"}, usage, "", 0, {}},
      {"-X: mode letters are case-sensitive", archive, {"-X", "pak0.pak"}, usage, "", 0, {}},
      {"- alone has no mode letter", archive, {"-", "pak0.pak"}, usage, "", 0, {}},
      {"archive before the option", archive, {"pak0.pak", "-l"}, usage, "", 0, {}},
      {"two plain arguments", archive, {"pak0.pak", "pak0.pak"}, usage, "", 0, {}},
      {"option and two more", archive, {"-l", "pak0.pak", "pak0.pak"}, usage, "", 0, {}},
      {"option text as its own argument", archive, {"-x", "progs.dat", "pak0.pak"}, usage, "", 0,
       {}},
      {"unknown mode: the archive is opened first", archive, {"-q", "missing.pak"}, "",
       "Cannot open packfile 'missing.pak'!\n", 1, {}},
      {"missing archive named as typed", archive, {"./no/such.pak"}, "",
       "Cannot open packfile './no/such.pak'!\n", 1, {}},
  };
  for (const PakpeelRun& c : cases) fx::expect_pakpeel_run(c);
}

TEST(PakpeelCommandLine, ChecksTheHeaderBeforeTheMode) {
  std::string lower_case_magic = kArchive;
  lower_case_magic.replace(0, 4, "pack");
  // PACk would pass a check of only the first three bytes.
  std::string last_letter_differs = kArchive;
  last_letter_differs[3] = 'k';
  // The magic and the directory offset are whole, and only the last byte of the length is missing.
  // The listing does not go by the length, yet the header must still be complete.
  const std::string header_cut_short = fx::pack_header("PACK", 12, 0).substr(0, 11);

  // -q with a bad header gives the packfile error, not the usage that an unknown letter gets with
  // a good archive, which pins the order of the two checks. An empty file counts as a wrong
  // header, not as a failed read.
  const std::vector<PakpeelRun> cases = {
      {"lower-case magic", {{"pak0.pak", lower_case_magic}}, {"pak0.pak"}, "", kNotPackfile, 1,
       {}},
      {"last magic letter differs", {{"pak0.pak", last_letter_differs}}, {"pak0.pak"}, "",
       kNotPackfile, 1, {}},
      {"empty file", {{"pak0.pak", ""}}, {"pak0.pak"}, "", kNotPackfile, 1, {}},
      {"11 bytes starting with PACK", {{"pak0.pak", header_cut_short}}, {"pak0.pak"}, "",
       kNotPackfile, 1, {}},
      {"unknown mode with a bad header", {{"pak0.pak", lower_case_magic}}, {"-q", "pak0.pak"}, "",
       kNotPackfile, 1, {}},
      {"archive path reported as typed", {{"sub/pak0.pak", ""}}, {"./sub/pak0.pak"}, "",
       "'./sub/pak0.pak' is not a Quake packfile!\n", 1, {}},
  };
  for (const PakpeelRun& c : cases) fx::expect_pakpeel_run(c);
}

// Each archive is listed both ways; the listing never writes a file.
struct Listing {
  std::string what;
  std::string archive;
  std::string plain;
  std::string verbose;
};

void expect_listings(const Listing& listing) {
  const fx::Files files{{"pak0.pak", listing.archive}};
  fx::expect_pakpeel_run({listing.what + ", plain", files, {"-l", "pak0.pak"}, listing.plain, "",
                          0, {}});
  fx::expect_pakpeel_run({listing.what + ", verbose", files, {"-lv", "pak0.pak"},
                          listing.verbose, "", 0, {}});
}

// The header's offset says where to start, and from there 64-byte entries are read until fewer
// than 64 bytes are left. The stored length has no say: kArchive has 3 * 64 = 192 bytes of
// directory, and a length of 64 still lists all three. An offset at or past the end, or a negative
// one, gives an empty listing with status 0.
TEST(PakpeelListing, WalksTheDirectoryToTheEndOfTheFile) {
  // An entry that a walk must never reach: it lies before the directory.
  const std::string ghost = fx::pack_entry("ghost", 12, 0);
  const std::vector<Listing> listings = {
      {"last entry ends at the end of the file", kArchive, kPlain, kVerbose},
      {"directory at the end of the file", fx::pack_header("PACK", 12, 0), "", ""},
      {"directory beyond the end of the file", fx::pack_header("PACK", 500, 64) + ghost, "", ""},
      {"negative directory offset", fx::pack_header("PACK", -64, 64) + ghost, "", ""},
      {"partial entry after the last one", kArchive + std::string(63, 'x'), kPlain, kVerbose},
      {"directory_length 0", with_directory_length(kArchive, 0), kPlain, kVerbose},
      {"directory_length too short", with_directory_length(kArchive, 64), kPlain, kVerbose},
      {"directory_length negative", with_directory_length(kArchive, -1), kPlain, kVerbose},
  };
  for (const Listing& listing : listings) expect_listings(listing);
}

TEST(PakpeelListing, PrintsSizesAndPositionsAsStored) {
  const std::string archive = directory_only({
      fx::pack_entry("nine", 0, 999999999),
      fx::pack_entry("ten", 0x7FFFFFFF, 1234567890),
      fx::pack_entry("minus", -1, -123456789),
      fx::pack_entry("lowest", INT32_MIN, INT32_MIN),
      fx::pack_entry("hex", 0xABCDEF, -1),
      fx::pack_entry("zero", 0, 0),
  });
  // Sizes are shown signed and positions unsigned: -1 prints as -1 for a size and as 0xFFFFFFFF
  // for a position. 999999999 just fills the nine columns, and longer numbers widen the line
  // instead of being cut.
  expect_listings({"sizes and positions", archive,
                   "  nine\n  ten\n  minus\n  lowest\n  hex\n  zero\n",
                   "  999999999 0x00000000 nine\n"
                   "  1234567890 0x7FFFFFFF ten\n"
                   "  -123456789 0xFFFFFFFF minus\n"
                   "  -2147483648 0x80000000 lowest\n"
                   "         -1 0x00ABCDEF hex\n"
                   "          0 0x00000000 zero\n"});
}

TEST(PakpeelListing, PrintsNamesFromTheirFieldOnly) {
  const std::string full_field(56, 'n');
  // Position and size bytes that would show as "AAAABBBB" if the name ran on.
  const std::int32_t letters_a = 0x41414141;
  const std::int32_t letters_b = 0x42424242;
  // The explicit length 13 keeps the bytes after the NUL in the string, yet only cut may be shown.
  // An empty name is no end mark: its line is printed and the walk goes on to the next entry.
  const std::string archive = directory_only({
      fx::pack_entry(full_field, letters_a, letters_b),
      fx::pack_entry(std::string("cut\0after/nul", 13), 0, 0),
      fx::pack_entry("", 0, 0),
      fx::pack_entry("sound/ambience/wind2.wav", 0, 0),
  });
  expect_listings({"names", archive,
                   "  " + full_field + "\n  cut\n  \n  sound/ambience/wind2.wav\n",
                   "  1111638594 0x41414141 " + full_field + "\n" +
                       "          0 0x00000000 cut\n"
                       "          0 0x00000000 \n"
                       "          0 0x00000000 sound/ambience/wind2.wav\n"});
}

TEST(PakpeelListing, StreamsALongDirectory) {
  // 2000 entries: far more directory than one stream buffer holds.
  std::vector<fx::PackMember> members;
  std::string plain;
  // Members and expected lines are built in the same order, so an entry lost, repeated or
  // misplaced where one buffer ends and the next begins changes the output. The directory takes
  // 2000 * 64 = 128000 bytes.
  for (int i = 0; i < 2000; ++i) {
    const std::string name = "m/" + std::to_string(i);
    members.push_back({name, std::string(static_cast<std::size_t>(i % 7), 'd')});
    plain += "  " + name + "\n";
  }
  fx::expect_pakpeel_run(
      {"2000 members", {{"pak0.pak", fx::make_pack(members)}}, {"pak0.pak"}, plain, "", 0, {}});
}

}  // namespace
