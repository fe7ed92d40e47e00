// pakpeel in unusual surroundings, run end to end: standard output that
// fails or is a terminal, an archive that receives its own listing, and
// standard descriptors closed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "bytes.h"
#include "e2e.h"
#include "fixture_pack.h"
#include "pakpeel_run.h"

namespace {

using fx::PakpeelRun;

const std::string kCannotWriteOutput = "Cannot write to standard output!\n";

std::string extracted(const std::string& name, const std::string& base) {
  return "File '" + name + "' extracted to '" + base + "'\n";
}

// Runs pakpeel in `dir` through /bin/sh, with "$0" the program and "$@"
// the arguments: `script` redirects or pipes it.
fx::RunResult run_in_shell(const fx::TempDir& dir, const std::string& script,
                           const std::vector<std::string>& args,
                           const std::vector<fx::EnvChange>& env = {}) {
  std::vector<std::string> argv{"/bin/sh", "-c", script, fx::tool("pakpeel")};
  argv.insert(argv.end(), args.begin(), args.end());
  return fx::run(dir.path(), argv, env);
}

// The script for run_in_shell() that pipes the archive "$1" into pakpeel,
// which reads it as /dev/stdin, with the option "$2".
const std::string kFromPipe = "cat \"$1\" | \"$0\" \"$2\" /dev/stdin";

// Checks a run made by `start` in a fresh directory holding `c.files`, as
// expect_pakpeel_run() does; `c.out` is the whole of standard output.
template <typename Start>
void expect_run(const PakpeelRun& c, Start start) {
  SCOPED_TRACE(c.what);
  fx::TempDir dir;
  for (const auto& [path, contents] : c.files) fx::write_file(dir / path, contents);
  const fx::RunResult result = start(dir);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.signal, 0);
  fx::Files expected = c.files;
  for (const auto& [path, contents] : c.written) expected[path] = contents;
  EXPECT_EQ(fx::snapshot(dir.path()), fx::as_snapshot(expected));
}

// Bytes that differ from block to block, so that a misplaced block shows.
std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 512) & 0xFF);
  return bytes;
}

// A pack laid out directory first: its one entry, `name`, then empty
// entries to the end of the first batch of 64 that pakpeel reads, then the
// member, pattern(3000), 1000 bytes further on, where a pipe still reaches
// it.
std::string pack_with_member_ahead(const std::string& name) {
  const std::size_t batch_end = fx::kPackHeaderSize + 64 * fx::kPackEntrySize;
  return fx::pack_header("PACK", static_cast<std::int32_t>(fx::kPackHeaderSize), 64) +
         fx::pack_entry(name, static_cast<std::int32_t>(batch_end + 1000), 3000) +
         std::string(batch_end + 1000 - fx::kPackHeaderSize - fx::kPackEntrySize, '\0') +
         pattern(3000);
}

const std::string kArchive = fx::make_pack({{"maps/e1m1.bsp", "map data"}, {"progs.dat", "progs"}});

TEST(PakpeelFailedOutput, ReportsAnOutputDeviceThatIsFull) {
  if (fx::windows()) GTEST_SKIP() << "/dev/full is a Linux device";
  const fx::Files files{{"pak0.pak", kArchive}};
  const std::string script = "exec \"$0\" \"$@\" > /dev/full";
  const std::vector<PakpeelRun> cases = {
      {"verbose listing", files, {"-lv", "pak0.pak"}, "", kCannotWriteOutput, 1, {}},
      {"plain listing", files, {"pak0.pak"}, "", kCannotWriteOutput, 1, {}},
      {"usage", files, {}, "", kCannotWriteOutput, 1, {}},
      // The banner comes first, so nothing else is tried.
      {"missing archive", files, {"missing.pak"}, "", kCannotWriteOutput, 1, {}},
      {"extraction", files, {"-xe1m1.bsp", "pak0.pak"}, "", kCannotWriteOutput, 1, {}},
  };
  for (const PakpeelRun& c : cases)
    expect_run(c, [&](const fx::TempDir& dir) { return run_in_shell(dir, script, c.args); });
}

// Standard output is appended to out.txt under a file size limit of one
// 512-byte block; out.txt holds 480 bytes first, so the banner fits and
// whatever comes after it does not.
TEST(PakpeelFailedOutput, ChecksEveryBlockWritten) {
  if (fx::windows()) GTEST_SKIP() << "a file size limit is a POSIX shell's";
  const std::string before(480, '.');
  const fx::Files files{{"pak0.pak", kArchive}, {"out.txt", before}};
  const std::string script = "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\" >> out.txt";
  auto cut = [&](const std::string& out) {
    return (before + fx::kPakpeelBanner + out).substr(0, 512);
  };
  const std::string report = extracted("maps/e1m1.bsp", "e1m1.bsp");
  const std::vector<PakpeelRun> cases = {
      {"listing block", files, {"-lv", "pak0.pak"}, "", kCannotWriteOutput, 1,
       {{"out.txt", cut("          8 0x0000000C maps/e1m1.bsp\n")}}},
      {"usage text", files, {"-l"}, "", kCannotWriteOutput, 1,
       {{"out.txt", cut(fx::kPakpeelUsage)}}},
      // The member's file was written whole before the report failed.
      {"report line", files, {"-xe1m1.bsp", "pak0.pak"}, "", kCannotWriteOutput, 1,
       {{"out.txt", cut(report)}, {"e1m1.bsp", "map data"}}},
  };
  for (const PakpeelRun& c : cases)
    expect_run(c, [&](const fx::TempDir& dir) { return run_in_shell(dir, script, c.args); });
}

// A pipe closed by its reader ends pakpeel by SIGPIPE, as it does other
// command-line programs, after the first lines have arrived.
TEST(PakpeelFailedOutput, EndsQuietlyOnAClosedPipe) {
  if (fx::windows()) GTEST_SKIP() << "closed pipes end POSIX programs by a signal";
  // Far more listing than a pipe holds, so the reader is gone before it ends.
  std::vector<fx::PackMember> members;
  for (int i = 0; i < 20000; ++i) members.push_back({"maps/member" + std::to_string(i), ""});
  const fx::Files files{{"pak0.pak", fx::make_pack(members)}};
  const std::string script = "{ \"$0\" \"$@\"; echo \"status $?\" >&2; } | head -n 3";
  expect_run({"verbose listing into head", files, {"-lv", "pak0.pak"},
              fx::kPakpeelBanner + "          0 0x0000000C maps/member0\n" +
                  "          0 0x0000000C maps/member1\n",
              "status 141\n", 0, {}},
             [&](const fx::TempDir& dir) {
               return run_in_shell(dir, script, {"-lv", "pak0.pak"});
             });
}

// Names with bytes that a terminal would act on: an escape sequence that
// clears the screen, one that sets the window title, a tab, DEL, the C1
// control CSI and the UTF-8 bytes of an accented letter. Only the last
// member has control bytes in its base name.
const std::string kClearScreen = "maps\x1b[2J/e1m1.bsp";
const std::string kTitle = "sound/\x1b]0;owned\x07/wind.wav";
const std::string kTabAndDelete = "gfx/\t\x7f" "bar.lmp";
const std::string kHighBytes = "progs/\x9b" "31m caf\xc3\xa9.mdl";
const std::string kControlBase = "maps/\x1b[31m" "red.bsp";

const std::string kNamesArchive = fx::make_pack({
    {kClearScreen, "map"},
    {kTitle, "wind"},
    {kTabAndDelete, ""},
    {kHighBytes, "x"},
    {kControlBase, "red"},
});

const std::string kShownPlain =
    "  maps?[2J/e1m1.bsp\n"
    "  sound/?]0;owned?/wind.wav\n"
    "  gfx/??bar.lmp\n"
    "  progs/?31m caf??.mdl\n"
    "  maps/?[31mred.bsp\n";

const std::string kShownVerbose =
    "          3 0x0000000C maps?[2J/e1m1.bsp\n"
    "          4 0x0000000F sound/?]0;owned?/wind.wav\n"
    "          0 0x00000013 gfx/??bar.lmp\n"
    "          1 0x00000013 progs/?31m caf??.mdl\n"
    "          3 0x00000014 maps/?[31mred.bsp\n";

TEST(PakpeelTerminal, ShowsOnlyPrintableBytesOfNames) {
  if (!fx::have_terminal()) GTEST_SKIP() << "no pseudo-terminal here";
  // Wine makes a terminal its console and draws it with control sequences
  // of its own, so the bytes that arrive are not the program's.
  if (fx::windows()) GTEST_SKIP() << "Wine's console redraws the terminal";
  const fx::Files files{{"pak0.pak", kNamesArchive}};
  const std::string& banner = fx::kPakpeelBanner;
  std::vector<PakpeelRun> cases = {
      {"plain listing", files, {"-l", "pak0.pak"}, banner + kShownPlain, "", 0, {}},
      {"verbose listing", files, {"-lv", "pak0.pak"}, banner + kShownVerbose, "", 0, {}},
      {"extraction by base name", files, {"-xe1m1.bsp", "pak0.pak"},
       banner + extracted("maps?[2J/e1m1.bsp", "e1m1.bsp"), "", 0, {{"e1m1.bsp", "map"}}},
      {"extraction by whole name", files, {"-x" + kTitle, "pak0.pak"},
       banner + extracted("sound/?]0;owned?/wind.wav", "wind.wav"), "", 0,
       {{"wind.wav", "wind"}}},
      // The file itself is named as stored.
      {"both names shown safely", files, {"-x\x1b[31m" "red.bsp", "pak0.pak"},
       banner + extracted("maps/?[31mred.bsp", "?[31mred.bsp"), "", 0,
       {{"\x1b[31m" "red.bsp", "red"}}},
  };
  for (const PakpeelRun& c : cases)
    expect_run(c, [&](const fx::TempDir& dir) {
      std::vector<std::string> argv{fx::tool("pakpeel")};
      argv.insert(argv.end(), c.args.begin(), c.args.end());
      return fx::run_with(dir.path(), argv, fx::RunSetup{true, {}});
    });
}

TEST(PakpeelTerminal, WritesNamesAsStoredIntoAPipe) {
  const fx::Files files{{"pak0.pak", kNamesArchive}};
  const std::string raw_plain = "  " + kClearScreen + "\n  " + kTitle + "\n  " + kTabAndDelete +
                                "\n  " + kHighBytes + "\n  " + kControlBase + "\n";
  fx::expect_pakpeel_run({"plain listing", files, {"-l", "pak0.pak"}, raw_plain, "", 0, {}});
  fx::expect_pakpeel_run({"verbose listing", files, {"-lv", "pak0.pak"},
                          "          3 0x0000000C " + kClearScreen + "\n" +
                              "          4 0x0000000F " + kTitle + "\n" +
                              "          0 0x00000013 " + kTabAndDelete + "\n" +
                              "          1 0x00000013 " + kHighBytes + "\n" +
                              "          3 0x00000014 " + kControlBase + "\n",
                          "", 0, {}});
  fx::expect_pakpeel_run({"extraction", files, {"-xe1m1.bsp", "pak0.pak"},
                          extracted(kClearScreen, "e1m1.bsp"), "", 0, {{"e1m1.bsp", "map"}}});
}

// The names in error messages follow the same rule on standard error: '?'
// for every byte outside printable ASCII on a terminal, as given into a
// pipe.
TEST(PakpeelTerminal, ErrorMessagesShowNamesAsTheListingDoes) {
  if (!fx::have_terminal()) GTEST_SKIP() << "no pseudo-terminal here";
  if (fx::windows()) GTEST_SKIP() << "Wine's console redraws the terminal";
  const std::string title = "\x1b]0;pwned\x07";
  const std::string clear = "\x1b[2J";
  const std::string archive = fx::make_pack({{"maps/" + title, "map"}});
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string on_terminal;  // the message; into a pipe, the names as given
    std::string into_pipe;
  } cases[] = {
      {"member's file taken by a directory", {"-x" + title, "pak0.pak"},
       "Cannot open packfile '?]0;pwned?'!\n", "Cannot open packfile '" + title + "'!\n"},
      {"no such member", {"-xmaps/" + clear, "pak0.pak"}, "File 'maps/?[2J' does not exist!\n",
       "File 'maps/" + clear + "' does not exist!\n"},
      {"not a packfile", {"-l", "junk" + clear}, "'junk?[2J' is not a Quake packfile!\n",
       "'junk" + clear + "' is not a Quake packfile!\n"},
      {"no such archive", {"-l", "none" + clear}, "Cannot open packfile 'none?[2J'!\n",
       "Cannot open packfile 'none" + clear + "'!\n"},
  };
  for (const Case& c : cases) {
    for (const bool terminal : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (terminal ? " on a terminal" : " into a pipe"));
      fx::TempDir dir;
      fx::write_file(dir / "pak0.pak", archive);
      fx::write_file(dir / ("junk" + clear), "not a pack");
      ASSERT_EQ(mkdir((dir / title).c_str(), 0755), 0);
      const auto before = fx::snapshot(dir.path());
      std::vector<std::string> argv{fx::tool("pakpeel")};
      argv.insert(argv.end(), c.args.begin(), c.args.end());
      fx::RunSetup setup;
      setup.terminal_error = terminal;
      const fx::RunResult r = fx::run_with(dir.path(), argv, setup);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, fx::kPakpeelBanner);
      EXPECT_EQ(r.err, terminal ? c.on_terminal : c.into_pipe);
      EXPECT_EQ(fx::compare(before, fx::snapshot(dir.path())), "");
    }
  }
}

// "pakpeel -lv loop.pak >> loop.pak": the listing lands after the directory,
// where a walk to the end of the file would read it back as entries without
// end. The file size limit (2 MiB) ends such a walk with a write error.
TEST(PakpeelOwnArchive, NeverReadsItsOwnListingBack) {
  if (fx::windows()) GTEST_SKIP() << "run through a POSIX shell";
  // More listing than one output block, so that part of it is appended
  // while the directory is still being read.
  std::vector<fx::PackMember> members;
  std::string plain, verbose;
  for (int i = 0; i < 6000; ++i) {
    const std::string name = "sound/ambience/a-rather-long-name-" + std::to_string(i) + ".wav";
    members.push_back({name, ""});
    plain += "  " + name + "\n";
    verbose += "          0 0x0000000C " + name + "\n";
  }
  const std::string archive = fx::make_pack(members);
  const fx::Files files{{"loop.pak", archive}};
  const std::string script = "trap '' XFSZ; ulimit -f 4096; exec \"$0\" \"$@\" >> loop.pak";
  const std::vector<PakpeelRun> cases = {
      {"plain", files, {"-l", "loop.pak"}, "", "", 0,
       {{"loop.pak", archive + fx::kPakpeelBanner + plain}}},
      {"verbose", files, {"-lv", "loop.pak"}, "", "", 0,
       {{"loop.pak", archive + fx::kPakpeelBanner + verbose}}},
  };
  for (const PakpeelRun& c : cases)
    expect_run(c, [&](const fx::TempDir& dir) { return run_in_shell(dir, script, c.args); });

}

// An archive read from a pipe cannot seek: pakpeel reads on to its
// directory, and can extract only a member that lies after the directory
// entries it has read. A member before them (every member of a pack laid
// out as usual, directory last) is refused before any file is made.
TEST(PakpeelPipedArchive, ListsAsTheFileAndExtractsOnlyWhatLiesAhead) {
  if (fx::windows()) GTEST_SKIP() << "run through a POSIX shell";
  // More member data than the archive's stream buffer holds.
  const std::string large = pattern(300000);
  const std::string usual = fx::make_pack(
      {{"maps/e1m1.bsp", "map data"}, {"sound/large.wav", large}, {"progs.dat", "progs"}});
  const fx::Files files{{"usual.pak", usual},
                        {"ahead.pak", pack_with_member_ahead("maps/e1m2.bsp")}};

  for (const char* option : {"-l", "-lv"}) {
    SCOPED_TRACE(option);
    fx::TempDir dir;
    for (const auto& [path, contents] : files) fx::write_file(dir / path, contents);
    const fx::RunResult from_file = fx::run_pakpeel(dir, {option, "usual.pak"});
    ASSERT_EQ(from_file.status, 0);
    ASSERT_NE(from_file.out.find("sound/large.wav"), std::string::npos);
    const fx::RunResult piped = run_in_shell(dir, kFromPipe, {"usual.pak", option});
    EXPECT_EQ(piped.out, from_file.out);
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(fx::snapshot(dir.path()), fx::as_snapshot(files));
  }

  const std::string refused = "Cannot open packfile '/dev/stdin'!\n";
  const std::vector<PakpeelRun> cases = {
      {"first member, directory last", files, {"usual.pak", "-xe1m1.bsp"}, fx::kPakpeelBanner,
       refused, 1, {}},
      {"last member, directory last", files, {"usual.pak", "-xprogs.dat"}, fx::kPakpeelBanner,
       refused, 1, {}},
      {"member after the directory", files, {"ahead.pak", "-xe1m2.bsp"},
       fx::kPakpeelBanner + extracted("maps/e1m2.bsp", "e1m2.bsp"), "", 0,
       {{"e1m2.bsp", pattern(3000)}}},
  };
  for (const PakpeelRun& c : cases)
    expect_run(c, [&](const fx::TempDir& dir) { return run_in_shell(dir, kFromPipe, c.args); });
}

// The archive, opened while standard input is closed, must not become
// standard input, nor the member's file standard error: the error message
// would land in the file.
TEST(PakpeelClosedDescriptors, KeepFilesOffTheStandardDescriptors) {
  if (fx::windows()) GTEST_SKIP() << "Wine starts programs with standard descriptors of its own";
  // A member that claims 1300 bytes and has 1100: two whole blocks arrive.
  const auto position = static_cast<std::int32_t>(fx::kPackHeaderSize + fx::kPackEntrySize);
  const std::string short_member =
      fx::pack_header("PACK", static_cast<std::int32_t>(fx::kPackHeaderSize),
                      static_cast<std::int32_t>(fx::kPackEntrySize)) +
      fx::pack_entry("short.bin", position, 1300) + pattern(1100);
  const fx::Files files{{"pak0.pak", kArchive}, {"short.pak", short_member}};
  struct Case {
    PakpeelRun run;
    std::vector<int> closed;
  };
  const std::string& banner = fx::kPakpeelBanner;
  const std::vector<Case> cases = {
      {{"short member, no input or error", files, {"-xshort.bin", "short.pak"}, banner, "", 1,
        {{"short.bin", pattern(1024)}}},
       {0, 2}},
      {{"extraction, nothing open", files, {"-xe1m1.bsp", "pak0.pak"}, "", "", 0,
        {{"e1m1.bsp", "map data"}}},
       {0, 1, 2}},
      {{"extraction, no output", files, {"-xprogs.dat", "pak0.pak"}, "", "", 0,
        {{"progs.dat", "progs"}}},
       {1}},
      {{"listing, no output", files, {"-lv", "pak0.pak"}, "", "", 0, {}}, {1}},
      {{"no such member, no error", files, {"-xmissing", "pak0.pak"}, banner, "", 1, {}}, {2}},
  };
  for (const Case& c : cases)
    expect_run(c.run, [&](const fx::TempDir& dir) {
      std::vector<std::string> argv{fx::tool("pakpeel")};
      argv.insert(argv.end(), c.run.args.begin(), c.run.args.end());
      return fx::run_with(dir.path(), argv, fx::RunSetup{false, c.closed});
    });
}

// A read that fails is an error, not the end of the archive: the run ends
// with status 1 and says so, after the listing lines of the entries read
// and before any member's file is made. Every read of the archive that
// asks for its byte at `at` or a later one fails (see
// tests/support/read_fails.cc): of the header, of the directory's first 64
// entries or of the next ones, of the member's bytes, or of those before
// them that a piped archive reads on through; at the archive's end, none.
TEST(PakpeelReadError, EndsTheRunAsAnError) {
  if (fx::windows()) GTEST_SKIP() << "a preloaded library reaches the Linux programs only";
  std::vector<fx::PackMember> members;
  std::string listing;
  for (int i = 0; i < 70; ++i) {
    members.push_back({"m" + std::to_string(i), "member " + std::to_string(i)});
    listing += "  m" + std::to_string(i) + "\n";
  }
  const std::string first_batch = listing.substr(0, listing.find("  m64\n"));
  const fx::Files files{{"PAK0.PAK", fx::make_pack(members)},
                        {"ahead.pak", pack_with_member_ahead("ahead.bin")}};
  const std::string& pack = files.at("PAK0.PAK");
  const std::size_t directory = static_cast<std::size_t>(fx::get_i32(pack, 4));
  const std::size_t second_batch = directory + 64 * fx::kPackEntrySize;
  const std::size_t m66 =
      static_cast<std::size_t>(fx::get_i32(pack, directory + 66 * fx::kPackEntrySize + 56));
  const std::size_t ahead_size = files.at("ahead.pak").size();
  // The piped archive's walk reads one batch of 64 entries from the
  // header's end, then reads on to the member.
  const std::size_t reading_on = fx::kPackHeaderSize + 64 * fx::kPackEntrySize;
  const std::string& banner = fx::kPakpeelBanner;
  const std::string cannot_read = "Cannot read packfile 'PAK0.PAK'!\n";
  struct Case {
    PakpeelRun run;
    std::size_t at;
    bool piped;
  };
  const std::vector<Case> cases = {
      {{"the header", files, {"-l", "PAK0.PAK"}, banner, cannot_read, 1, {}}, 0, false},
      {{"the first entries", files, {"-lv", "PAK0.PAK"}, banner, cannot_read, 1, {}}, directory,
       false},
      {{"the later entries", files, {"-l", "PAK0.PAK"}, banner + first_batch, cannot_read, 1, {}},
       second_batch, false},
      {{"nothing the listing reads", files, {"-l", "PAK0.PAK"}, banner + listing, "", 0, {}},
       pack.size(), false},
      {{"the header, extracting", files, {"-xm0", "PAK0.PAK"}, banner, cannot_read, 1, {}}, 0,
       false},
      {{"the entries before the member", files, {"-xm66", "PAK0.PAK"}, banner, cannot_read, 1, {}},
       second_batch, false},
      {{"the member's bytes", files, {"-xm66", "PAK0.PAK"}, banner, "Unexpected end of file!\n", 1,
        {{"m66", ""}}},
       m66, false},
      {{"nothing the extraction reads", files, {"-xm66", "PAK0.PAK"},
        banner + extracted("m66", "m66"), "", 0, {{"m66", "member 66"}}},
       pack.size(), false},
      {{"reading on to the member in a pipe", files, {"ahead.pak", "-xahead.bin"}, banner,
        "Cannot read packfile '/dev/stdin'!\n", 1, {}},
       reading_on, true},
      {{"nothing a pipe's extraction reads", files, {"ahead.pak", "-xahead.bin"},
        banner + extracted("ahead.bin", "ahead.bin"), "", 0, {{"ahead.bin", pattern(3000)}}},
       ahead_size, true},
  };
  for (const Case& c : cases)
    expect_run(c.run, [&](const fx::TempDir& dir) {
      std::vector<fx::EnvChange> env = fx::preload(READ_FAILS_PATH);
      env.push_back({"READ_FAILS_FILE", c.piped ? "/dev/stdin" : "PAK0.PAK"});
      env.push_back({"READ_FAILS_AT", std::to_string(c.at)});
      if (c.piped) return run_in_shell(dir, kFromPipe, c.run.args, env);
      std::vector<std::string> argv{fx::tool("pakpeel")};
      argv.insert(argv.end(), c.run.args.begin(), c.run.args.end());
      return fx::run(dir.path(), argv, env);
    });
}

}  // namespace
