// The MS-DOS programs on a real DOS kernel and shell, FreeDOS under qemu,
// against the Linux programs on the same files: standard output through
// FreeCOM's `>`, the status through its IF ERRORLEVEL, standard error, and
// every file left. The cases of a test share one boot, and the tests' boots
// run side by side.
#include <gtest/gtest.h>

#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "device_names.h"
#include "fixture_bsp.h"
#include "fixture_pack.h"
#include "freedos.h"
#include "game_dir.h"
#include "quoted_arguments.h"

namespace {

using fx::FreedosCase;
using Files = std::map<std::string, std::string>;
using fx::game_dir;
using fx::map_name;
using fx::sample_episode;

// Without the floppy or qemu the tests skip, but under CI they fail.
#define NEEDS_FREEDOS()                                     \
  if (const std::string missing = fx::freedos_missing(); \
      !missing.empty()) {                                   \
    if (fx::in_ci()) FAIL() << missing;                     \
    GTEST_SKIP() << missing;                                \
  }

std::string real_map(const std::string& name) {
  return fx::read_file(std::string(TEST_DATA_DIR) + "/" + name);
}

FreedosCase texglean_case(const std::string& what, const Files& files, bool unpacker_here) {
  FreedosCase c;
  c.dos.what = what;
  c.dos.files = files;
  c.dos.program = "texglean";
  c.dos.unpacker_here = unpacker_here;
  return c;
}

FreedosCase program_case(const std::string& what, const Files& files, const std::string& program,
                         const std::vector<std::string>& args) {
  FreedosCase c;
  c.dos = {what, files, program, args};
  return c;
}

TEST(FreedosTexglean, BuildsTheWadAsOnLinux) {
  NEEDS_FREEDOS();
  const std::vector<std::string> sample = sample_episode();
  std::vector<FreedosCase> cases{
      texglean_case("every map loose", game_dir(sample, {1, 2, 3, 4, 5, 6, 7, 8}), false),
      texglean_case("every map in PAK0.PAK", game_dir(sample, {}), true),
      texglean_case("loose and packed maps", game_dir(sample, {1, 3, 4, 8}), true),
      texglean_case("4: no unpacker", game_dir(sample, {1, 2, 3, 4, 5, 6, 7}), false),
      texglean_case("3: an argument", game_dir(sample, {}), true),
  };
  cases[4].dos.args = {"X"};
  FreedosCase beside =
      texglean_case("the unpacker beside TEXGLEAN.EXE", game_dir(sample, {2, 5}), false);
  beside.dos.texglean_at = fx::TexgleanAt::WITH_UNPACKER;
  cases.push_back(beside);
  FreedosCase bad_comspec = texglean_case("a COMSPEC that is not there", game_dir(sample, {6}), true);
  bad_comspec.dos.comspec = "C:\\NONE\\COMMAND.COM";
  cases.push_back(bad_comspec);
  std::vector<std::string> real;
  for (int n = 1; n <= 8; ++n) real.push_back(real_map(n % 2 ? "b_bh100.bsp" : "b_rock0.bsp"));
  cases.push_back(texglean_case("the real maps, two packed", game_dir(real, {1, 2, 3, 5, 6, 7}), true));
  FreedosCase closed = texglean_case("standard input closed", game_dir(sample, {1, 2, 3}), true);
  closed.dos.closed_handle = 0;
  cases.push_back(closed);
  // Under FreeCOM too the heap keeps 4 KiB of its room untouched.
  for (const fx::FreedosResult& r : fx::expect_as_on_linux(cases))
    EXPECT_GE(r.result.heap_untouched, 4 * 1024) << r.result.heap_used << " bytes of heap used";
}

// The sample episode and the two real maps in one pack.
std::string sample_pack() {
  std::vector<fx::PackMember> members{{"default.cfg", "bind ESCAPE togglemenu\n"}};
  const std::vector<std::string> sample = sample_episode();
  for (int n = 1; n <= 8; ++n) members.push_back({map_name(n), sample[std::size_t(n - 1)]});
  members.push_back({"maps/b_bh100.bsp", real_map("b_bh100.bsp")});
  return fx::make_pack(members);
}

TEST(FreedosPakpeelLumpgrab, AsOnLinux) {
  NEEDS_FREEDOS();
  const Files files{{"PAK0.PAK", sample_pack()}, {"NOTPACK.PAK", "WAD2 and more"}};
  Files with_map = files;
  with_map["MAPS/E1M1.BSP"] = "an older map";
  const std::vector<FreedosCase> cases{
      program_case("plain list", files, "pakpeel", {"PAK0.PAK"}),
      program_case("-l", files, "pakpeel", {"-l", "PAK0.PAK"}),
      program_case("-lv", files, "pakpeel", {"-lv", "PAK0.PAK"}),
      program_case("-x by base name", files, "pakpeel", {"-xe1m3.bsp", "PAK0.PAK"}),
      program_case("-x by whole name", files, "pakpeel", {"-xmaps/b_bh100.bsp", "PAK0.PAK"}),
      program_case("usage", files, "pakpeel", {}),
      program_case("0: no archive", files, "pakpeel", {"-l", "MISSING.PAK"}),
      program_case("1: not a packfile", files, "pakpeel", {"-l", "NOTPACK.PAK"}),
      program_case("3: no such member", files, "pakpeel", {"-xe1m9.bsp", "PAK0.PAK"}),
      program_case("a map into a new MAPS", files, "lumpgrab", {"PAK0.PAK", "-e", map_name(1)}),
      program_case("a map over an older one", with_map, "lumpgrab",
                   {"PAK0.PAK", "-e", map_name(1)}),
      program_case("lumpgrab's usage", files, "lumpgrab", {}),
      program_case("a path that leaves", files, "lumpgrab", {"PAK0.PAK", "-e", "../e1m1.bsp"}),
      program_case("no such member", files, "lumpgrab", {"PAK0.PAK", "-e", map_name(9)}),
  };
  fx::expect_as_on_linux(cases);
}

// Arguments typed with double quotes through FreeCOM reach the programs
// as the Linux runs get them from their shell, and LUMPGRAB.EXE's
// temporary is a new file on FreeDOS's kernel too: a member named as its
// own temporary is written over its file, and files that hold the first
// names of the temporary stay as they were.
TEST(FreedosPakpeelLumpgrab, QuotesAndTemporaryFilesAsOnLinux) {
  NEEDS_FREEDOS();
  const Files files = game_dir(sample_episode(), {});
  std::vector<FreedosCase> cases;
  for (const fx::TypedArguments& row : fx::quoted_arguments()) {
    FreedosCase c = program_case(row.what, files, row.program, row.args);
    c.dos.typed_args = row.typed;
    cases.push_back(c);
  }
  const std::string map = "a map from the pack", named = "a member named as a temporary";
  const std::string pack = fx::make_pack({{"maps/e1m2.bsp", map}, {"maps/e1m9.$$$", named}});
  cases.push_back(program_case("a member named as its own temporary",
                               {{"PAK0.PAK", pack}, {"MAPS/E1M9.$$$", "mine"}}, "lumpgrab",
                               {"PAK0.PAK", "-e", "maps/e1m9.$$$"}));
  cases.push_back(
      program_case("files that hold its first names",
                   {{"PAK0.PAK", pack}, {"MAPS/E1M2.$$$", "mine"}, {"MAPS/E1M2.$01", "mine too"}},
                   "lumpgrab", {"PAK0.PAK", "-e", "maps/e1m2.bsp"}));
  const std::vector<fx::FreedosResult> dos = fx::expect_as_on_linux(cases);
  ASSERT_EQ(dos.size(), cases.size());
  const fx::DosResult& replaced = dos[dos.size() - 2].result;
  EXPECT_EQ(replaced.status, 0);
  EXPECT_EQ(replaced.files.at("MAPS/E1M9.$$$"), named);
  const fx::DosResult& beside = dos.back().result;
  EXPECT_EQ(beside.files.at("MAPS/E1M2.$$$"), "mine");
  EXPECT_EQ(beside.files.at("MAPS/E1M2.$01"), "mine too");
  EXPECT_EQ(beside.files.at("MAPS/E1M2.BSP"), map);
}

// A kernel that reports DOS 2.11 (CONFIG.SYS's VERSION=): each program
// refuses to run, with its message on standard error and status 1, and
// touches no file.
TEST(FreedosAll, DosBeforeThreeRefused) {
  NEEDS_FREEDOS();
  const Files files = game_dir(sample_episode(), {1, 2, 3, 4, 5});
  const std::vector<FreedosCase> cases{
      texglean_case("texglean", files, true),
      program_case("pakpeel", files, "pakpeel", {"-xe1m6.bsp", "PAK0.PAK"}),
      program_case("lumpgrab", files, "lumpgrab", {"PAK0.PAK", "-e", map_name(6)}),
  };
  const std::vector<fx::FreedosResult> dos = fx::run_in_freedos(cases, {"2.11"});
  ASSERT_EQ(dos.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].dos.what);
    const fx::DosResult& r = dos[i].result;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "This program needs MS-DOS 3.0 or later\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.bare_line_ends, 0);
    Files left = files;
    left["MAPS"] = "<dir>";
    EXPECT_EQ(fx::compare(left, r.files), "");
  }
}

// A name that DOS would cut to 8.3 is refused, as in DOSBox.
TEST(FreedosLumpgrab, RefusesANameThatDosWouldCut) {
  NEEDS_FREEDOS();
  const Files files{{"PAK0.PAK", fx::make_pack({{"maps/longername.bsp", "x"}})}};
  const std::vector<fx::FreedosResult> dos = fx::run_in_freedos({program_case(
      "a name DOS would cut", files, "lumpgrab", {"PAK0.PAK", "-e", "maps/longername.bsp"})});
  ASSERT_EQ(dos.size(), 1u);
  const fx::DosResult& r = dos[0].result;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "lumpgrab: refused 'maps/longername.bsp': 'longername.bsp' would reach a file of "
            "another name\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(fx::compare(files, r.files), "");
}

// The device-name table that DOSBox and Windows run, on FreeDOS's devices
// (HIMEM's XMSXXXX0 among them).
TEST(FreedosDeviceNames, AreRefusedOrExtractedAsInTheTable) {
  NEEDS_FREEDOS();
  std::vector<fx::DeviceNameRun> runs = fx::device_archive_runs(fx::Platform::DOS);
  for (const fx::DeviceName& name : fx::device_names()) {
    if (!fx::fits_dos(name.name)) continue;
    for (const fx::DeviceNameRun& run : fx::device_name_runs(name, fx::Platform::DOS))
      runs.push_back(run);
  }
  std::vector<FreedosCase> cases;
  for (const fx::DeviceNameRun& run : runs)
    cases.push_back(program_case(run.what, run.files, run.program, run.args));
  const std::vector<fx::FreedosResult> dos = fx::run_in_freedos(cases);
  ASSERT_EQ(dos.size(), runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(runs[i].what);
    const fx::DosResult& r = dos[i].result;
    EXPECT_EQ(r.status, runs[i].status);
    EXPECT_EQ(r.out, runs[i].out);
    EXPECT_EQ(r.err, runs[i].err);
    Files left;
    for (const auto& [path, contents] : runs[i].left) {
      std::string name = path;
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      left[name] = contents;
    }
    EXPECT_EQ(fx::compare(left, r.files), "");
  }
}

}  // namespace

namespace {

bool has_file(const Files& files, const std::string& name) { return files.count(name) != 0; }

// Low memory, in steps from where the interpreter cannot load to where the
// whole run fits, in one boot with `memory`: texglean never leaves the
// machine at a prompt, and never fails without a cause. Each run ends with
// every map extracted (status 0) or with status 1 and texglean's refusal,
// which counts what FreeCOM keeps while the unpacker loads, and leaves no
// NULL. The refusal starts right below the lowest step that extracts.
void expect_low_memory_outcomes(const std::vector<unsigned>& steps, fx::Memory memory) {
  const Files files = game_dir(sample_episode(), {2, 3, 4, 5, 6, 7, 8});
  std::vector<FreedosCase> cases;
  for (unsigned kb : steps) {
    FreedosCase c = texglean_case(std::to_string(kb) + " KB free", files, true);
    c.free_kb = kb;
    cases.push_back(c);
  }
  fx::BootOptions options;
  options.memory = memory;
  const std::vector<fx::FreedosResult> dos = fx::run_in_freedos(cases, options);
  ASSERT_EQ(dos.size(), cases.size());
  const fx::DosResult linux_result = fx::run_on_linux(cases.back());
  std::size_t refused = 0;
  unsigned long first_need = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].dos.what);
    const fx::DosResult& r = dos[i].result;
    EXPECT_FALSE(has_file(r.files, "NULL"));
    EXPECT_EQ(r.err, "");
    if (r.status == 0) {
      fx::expect_same(linux_result, r);
      continue;
    }
    EXPECT_EQ(refused, i) << "a step refused above one that extracts";
    ++refused;
    EXPECT_EQ(r.status, 1);
    const std::string message =
        "E1M1 \nERROR: 'maps/e1m1.bsp' does not exist and cannot be extracted from 'PAK0.PAK'.\n"
        "       Not enough memory to run the unpacker: ";
    const std::size_t at = r.out.find(message);
    EXPECT_NE(at, std::string::npos) << r.out;
    unsigned long free = 0, need = 0;
    char end = 0;
    ASSERT_EQ(std::sscanf(r.out.c_str() + at + message.size(), "%lu bytes free, %lu needed.%c",
                          &free, &need, &end),
              3)
        << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - 9), " needed.\n") << "the message ends the output";
    EXPECT_LT(free, need);
    if (refused == 1) first_need = need;
    EXPECT_EQ(need, first_need) << "every step needs the same";
    EXPECT_FALSE(has_file(r.files, "MAPS/E1M1.BSP"));
  }
  EXPECT_GT(refused, 0u) << "the lowest step is refused";
  EXPECT_EQ(dos.back().result.status, 0) << "the highest step extracts every map";
}

// With HIMEM and DOS=HIGH, FreeCOM keeps 3 KiB while the unpacker loads,
// but texglean cannot tell its shell's swapping from the outside.
TEST(FreedosTexglean, LowMemoryEndsWithStatusZeroOrOne) {
  NEEDS_FREEDOS();
  expect_low_memory_outcomes({80, 120, 160, 166, 168, 169, 170, 171, 172, 176, 200, 208, 209},
                             fx::Memory::HIGH);
}

// Without HIMEM FreeCOM keeps all of itself, 78 KiB, while the unpacker
// loads, and fails to load LUMPGRAB.EXE at 206 KB free and below, where the
// memory check did not count it.
TEST(FreedosTexglean, LowMemoryWithoutHimemEndsWithStatusZeroOrOne) {
  NEEDS_FREEDOS();
  expect_low_memory_outcomes({170, 176, 190, 204, 206, 208, 209, 212}, fx::Memory::LOW);
}

// A write-protected drive raises real critical errors. texglean creates the
// unpacker's output file itself, and where it cannot, says so: the
// interpreter never asks Abort, Retry, Ignore, Fail. pakpeel and lumpgrab
// answer their own critical errors without a prompt.
TEST(FreedosAll, WriteProtectedDriveAsksNothing) {
  NEEDS_FREEDOS();
  const Files files = game_dir(sample_episode(), {2, 3, 4, 5, 6, 7, 8});
  std::vector<FreedosCase> cases{
      texglean_case("texglean with a map to extract", files, true),
      texglean_case("texglean with every map loose",
                    game_dir(sample_episode(), {1, 2, 3, 4, 5, 6, 7, 8}), false),
      program_case("pakpeel -x", files, "pakpeel", {"-xe1m1.bsp", "PAK0.PAK"}),
      program_case("lumpgrab", files, "lumpgrab", {"PAK0.PAK", "-e", map_name(1)}),
  };
  for (FreedosCase& c : cases) c.write_protected = true;
  const std::vector<fx::FreedosResult> dos = fx::run_in_freedos(cases);
  ASSERT_EQ(dos.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].dos.what);
    Files expected = cases[i].dos.files;
    expected["MAPS"] = "<dir>";
    EXPECT_EQ(fx::compare(expected, dos[i].result.files), "") << "the drive is unchanged";
    EXPECT_NE(dos[i].result.status, 0);
  }
  const std::string message =
      "E1M1 \nERROR: 'maps/e1m1.bsp' does not exist and cannot be extracted from 'PAK0.PAK'.\n"
      "       The unpacker's output file 'NULL' cannot be created here.\n";
  const std::string& out = dos[0].result.out;
  EXPECT_TRUE(out.size() >= message.size() && out.substr(out.size() - message.size()) == message)
      << out;
  EXPECT_EQ(dos[0].result.status, 1);
  EXPECT_EQ(dos[0].result.err, "");
  EXPECT_EQ(dos[0].screen.find("Fail?"), std::string::npos) << dos[0].screen;
}

// Eight maps of large textures, so that texglean runs for seconds.
std::vector<std::string> large_episode(int textures) {
  std::vector<std::string> maps;
  for (int n = 1; n <= 8; ++n) {
    fx::MapSpec layout;
    for (int i = 0; i < textures; ++i)
      layout.slots.push_back(
          fx::texture("big" + std::to_string(n) + "_" + std::to_string(i), 256, 256));
    maps.push_back(fx::make_map(layout).bytes);
  }
  return maps;
}

// Eight maps of small textures, map 8 with `last_map` of them and the last
// named "lastone", map 1 with textures whose lines make texglean's output
// up to its final heading end `into_line` bytes past a multiple of 12 KiB:
// every buffer size that divides it (512 bytes to 12 KiB) then sends out
// its last full block while texglean writes the line of "lastone", which
// the serial port shows just before the WAD's directory is written.
std::vector<std::string> directory_episode(int last_map, std::size_t into_line) {
  constexpr std::size_t BLOCK = 12 * 1024;
  const std::string tail = "\n<--- Program  Terminated --->\n";
  std::vector<std::string> padding;  // map 1's texture names
  for (int round = 0; round < 8; ++round) {
    std::vector<std::string> maps;
    for (int n = 1; n <= 8; ++n) {
      fx::MapSpec layout;
      const int count = n == 8 ? last_map : 4;
      for (int i = 0; i < count; ++i)
        layout.slots.push_back(fx::texture(
            n == 8 && i == count - 1 ? "lastone" : "t" + std::to_string(n) + "_" + std::to_string(i),
            16, 16));
      if (n == 1)
        for (const std::string& name : padding) layout.slots.push_back(fx::texture(name, 16, 16));
      maps.push_back(fx::make_map(layout).bytes);
    }
    FreedosCase c = texglean_case("", game_dir(maps, {1, 2, 3, 4, 5, 6, 7, 8}), false);
    const std::string out = fx::run_on_linux(c).out;
    const std::size_t end = out.size() - tail.size();
    std::size_t short_by = (into_line + BLOCK - end % BLOCK) % BLOCK;
    if (short_by == 0) return maps;
    // A texture line is its name's length plus 11 bytes, names of 1 to 15.
    if (short_by < 12) short_by += BLOCK;
    while (short_by > 0) {
      std::size_t line = short_by >= 38 ? 26 : short_by <= 26 ? short_by : short_by - 12;
      const std::string number = std::to_string(padding.size());
      std::string name = "p" + number;
      name = name.size() <= line - 11 ? name + std::string(line - 11 - name.size(), 'x')
                                      : std::string(line - 11, static_cast<char>('a' + padding.size() % 26));
      padding.push_back(name);
      short_by -= line;
    }
  }
  ADD_FAILURE() << "no padding puts the block's end into the last line";
  return {};
}

// A key typed in a phase of the run, and what it is to show.
struct Stopped {
  FreedosCase c;
  int status;               // 9 for texglean, 1 for pakpeel and lumpgrab
  std::string not_reached;  // text of the Linux run's output that it lacks
};

// Ctrl-C and Ctrl-Break, typed on the keyboard in each phase of a run, with
// standard output redirected (into a file, or to the serial port where the
// key waits for a line of output) and BREAK OFF, so that DOS checks for
// neither: texglean ends with status 9 and its cleanup, pakpeel and
// lumpgrab with 1; what texglean wrote before is in its output, no NULL
// and no .$$$ is left, and no prompt is left for the shell. With qemu's
// keyboard controller throttled and not: the BIOS gets Ctrl-Break's four
// bytes either way.
TEST(FreedosAll, CtrlCAndCtrlBreakEndEveryPhase) {
  NEEDS_FREEDOS();
  std::vector<std::string> start_maps = sample_episode();
  start_maps[0] = large_episode(12)[0];
  std::vector<std::string> harvest_maps;
  for (int n = 1; n <= 8; ++n) {
    fx::MapSpec layout;
    for (int i = 0; i < 32; ++i)
      layout.slots.push_back(
          fx::texture("h" + std::to_string(n) + "_" + std::to_string(i), 64, 64));
    harvest_maps.push_back(fx::make_map(layout).bytes);
  }
  const std::vector<std::string> directory_maps = directory_episode(2000, 4);
  std::vector<std::string> one_large = sample_episode();
  one_large[0] = large_episode(20)[0];
  const Files unpacking = game_dir(one_large, {2, 3, 4, 5, 6, 7, 8});
  const Files big_pack{{"PAK0.PAK", fx::make_pack({{"maps/e1m1.bsp", large_episode(12)[0]}})}};

  std::vector<Stopped> runs;
  for (const fx::Key key : {fx::Key::CTRL_C, fx::Key::CTRL_BREAK}) {
    const std::string name = key == fx::Key::CTRL_C ? "Ctrl-C " : "Ctrl-Break ";
    Stopped start{texglean_case(name + "as texglean starts",
                                game_dir(start_maps, {1, 2, 3, 4, 5, 6, 7, 8}), false),
                  9, "*** E1M2:"};
    Stopped harvest{texglean_case(name + "while texglean harvests",
                                  game_dir(harvest_maps, {1, 2, 3, 4, 5, 6, 7, 8}), false),
                    9, "*** E1M8:"};
    harvest.c.key_on_output = "*** E1M2:";
    Stopped directory{texglean_case(name + "while texglean writes the directory",
                                    game_dir(directory_maps, {1, 2, 3, 4, 5, 6, 7, 8}), false),
                      9, "<--- Program  Terminated --->"};
    directory.c.key_on_output = "lastone";
    Stopped unpacker{texglean_case(name + "while the unpacker runs", unpacking, true), 9, "E1M2"};
    unpacker.c.key_in = "lumpgrab";
    Stopped pakpeel{program_case(name + "while pakpeel extracts", big_pack, "pakpeel",
                                 {"-xe1m1.bsp", "PAK0.PAK"}),
                    1, ""};
    Stopped lumpgrab{program_case(name + "while lumpgrab extracts", big_pack, "lumpgrab",
                                  {"PAK0.PAK", "-e", map_name(1)}),
                     1, ""};
    for (Stopped* run : {&start, &harvest, &directory, &unpacker, &pakpeel, &lumpgrab}) {
      run->c.key = key;
      runs.push_back(*run);
    }
  }
  std::vector<FreedosCase> cases;
  for (const Stopped& run : runs) cases.push_back(run.c);
  for (const bool throttled : {false, true}) {
    SCOPED_TRACE(throttled ? "keyboard throttled" : "keyboard not throttled");
    fx::BootOptions options;
    options.keyboard_throttled = throttled;
    const std::vector<fx::FreedosResult> dos = fx::run_in_freedos(cases, options);
    ASSERT_EQ(dos.size(), cases.size());
    EXPECT_EQ(dos[0].screen.find("Terminate batch"), std::string::npos) << dos[0].screen;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const FreedosCase& c = cases[i];
      SCOPED_TRACE(c.dos.what);
      const fx::DosResult& r = dos[i].result;
      const fx::DosResult linux_result = fx::run_on_linux(c);
      EXPECT_EQ(r.status, runs[i].status);
      EXPECT_EQ(r.err, "");
      EXPECT_FALSE(has_file(r.files, "NULL"));
      EXPECT_EQ(linux_result.out.substr(0, r.out.size()), r.out) << "what it wrote before";
      EXPECT_LT(r.out.size(), linux_result.out.size()) << "the run was stopped";
      if (!runs[i].not_reached.empty()) {
        EXPECT_EQ(r.out.find(runs[i].not_reached), std::string::npos) << r.out;
      }
      if (!c.key_on_output.empty()) {
        EXPECT_NE(r.out.find(c.key_on_output), std::string::npos) << "the key came after it";
      }
      for (const auto& [path, contents] : r.files)
        EXPECT_EQ(path.find(".$$$"), std::string::npos) << path;
      if (c.dos.program == "texglean") {
        EXPECT_FALSE(r.out.empty());
        if (c.dos.unpacker_here) {
          EXPECT_EQ(r.out.substr(r.out.size() < 5 ? 0 : r.out.size() - 5), "E1M1 ")
              << "stopped at the first map";
          EXPECT_FALSE(has_file(r.files, "MAPS/E1M1.BSP")) << "stopped within the copy";
        }
      }
      if (c.dos.program == "lumpgrab") {
        EXPECT_FALSE(has_file(r.files, "MAPS/E1M1.BSP"));
      }
      if (c.dos.program == "pakpeel" && has_file(r.files, "E1M1.BSP") &&
          has_file(linux_result.files, "E1M1.BSP")) {
        const std::string& part = r.files.at("E1M1.BSP");
        EXPECT_EQ(linux_result.files.at("E1M1.BSP").substr(0, part.size()), part)
            << "a partly written member";
      }
    }
    // The directory's case stopped after the last texture's line, with the
    // WAD's header not yet written.
    for (std::size_t i : {2, 8}) {
      SCOPED_TRACE(cases[i].dos.what);
      const fx::DosResult& r = dos[i].result;
      const std::string full = fx::run_on_linux(cases[i]).out;
      EXPECT_EQ(r.out, full.substr(0, full.size() - std::strlen("\n<--- Program  Terminated --->\n")));
      ASSERT_TRUE(has_file(r.files, "QUAKETEX.WAD"));
      EXPECT_EQ(r.files.at("QUAKETEX.WAD").substr(4, 8), std::string(8, '\0'));
    }
  }
}

}  // namespace
