// texglean end to end: missing maps pulled out of the pack by the unpacker,
// run through the command interpreter.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "fixture_pack.h"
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

// What the system's shell writes on standard error when it runs `command`
// in `dir`, a scratch directory laid out like the game directory of a test.
std::string shell_error(const fx::TempDir& dir, const std::string& command) {
  if (fx::windows())
    return fx::run(dir.path(), {"C:\\windows\\system32\\cmd.exe", "/c", command}).err;
  return fx::run(dir.path(), {"/bin/sh", "-c", command}).err;
}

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

// A game directory as it comes: the pack (PAK0.PAK, or as `pack_name`
// spells it) holds all eight maps, none is loose.
std::vector<tg::MapFacts> write_packed_id1(const fx::TempDir& dir,
                                           const std::string& pack_name = "PAK0.PAK") {
  const std::vector<fx::MapSpec> specs = small_maps();
  std::vector<tg::MapFacts> maps;
  std::vector<fx::PackMember> members = {{"gfx/palette.lmp", tg::palette()}};
  for (int n = 1; n <= 8; ++n) {
    const fx::MapImage image = fx::make_map(specs[n - 1]);
    maps.push_back(tg::facts(specs[n - 1], image));
    members.push_back({tg::map_path(n), image.bytes});
  }
  fx::write_file(dir / pack_name, fx::make_pack(members));
  return maps;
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
    const auto maps = write_packed_id1(dir, c.pack);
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


// What a run that unpacked every map leaves: the maps and the WAD.
Files unpacked(Files before, const std::vector<tg::MapFacts>& maps) {
  before["maps"] = "<dir>";
  for (int n = 1; n <= 8; ++n) before[tg::map_path(n)] = maps[n - 1].bytes;
  before["QUAKETEX.WAD"] = tg::expected_wad(maps);
  return before;
}

// A copy of texglean in `dir` (a directory that may have spaces in its name).
std::string copy_texglean(const std::string& dir) {
  const std::string exe = dir + (fx::windows() ? "/texglean.exe" : "/texglean");
  fx::write_file(exe, fx::read_file(fx::tool("texglean")), true);
  return exe;
}

// An installed texglean has its unpacker beside it, not in the game
// directory: the command line then names it by its full path, quoted where
// the path has spaces. One in the current directory still comes first.
// cmd.exe drops the first and the last quote of a line that starts with
// one: such a line gets a pair of its own on Windows. In the expected lines
// INSTALL stands for the scratch directory that holds texglean's directory
// (on Windows as Windows names it) and N for the map's number.
TEST(TexgleanAcquire, UnpackerBesideTheProgramIsNamedByItsPath) {
  const bool win = fx::windows();
  struct Case {
    const char* bin;           // texglean's directory, below a scratch directory
    const char* unpacker;      // its neighbour
    bool also_here;            // an unpacker in the current directory as well
    const char* line;          // what the interpreter is given, on POSIX
    const char* windows_line;  // and on Windows
  } cases[] = {
      {"bin", win ? "lumpgrab.exe" : "lumpgrab", false,
       "/c|INSTALL/bin/lumpgrab PAK0.PAK -e maps/e1mN.bsp > NULL",
       "/c|INSTALL\\bin\\lumpgrab.exe PAK0.PAK -e maps/e1mN.bsp > NULL"},
      {"Program Files/Gleanery", win ? "LumpGrab.exe" : "LumpGrab", false,
       "/c|\"INSTALL/Program Files/Gleanery/LumpGrab\" PAK0.PAK -e maps/e1mN.bsp > NULL",
       "/c|\"\"INSTALL\\Program Files\\Gleanery\\LumpGrab.exe\" PAK0.PAK -e maps/e1mN.bsp "
       "> NULL\""},
      {"bin", "LUMPGRAB.EXE", false,
       "/c|INSTALL/bin/LUMPGRAB.EXE PAK0.PAK -e maps/e1mN.bsp > NULL",
       "/c|INSTALL\\bin\\LUMPGRAB.EXE PAK0.PAK -e maps/e1mN.bsp > NULL"},
      {"bin", win ? "lumpgrab.exe" : "lumpgrab", true,
       "/c|lumpgrab PAK0.PAK -e maps/e1mN.bsp > NULL",
       "/c|lumpgrab PAK0.PAK -e maps/e1mN.bsp > NULL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bin) + "/" + c.unpacker + (c.also_here ? ", and one here" : ""));
    Interpreter shell;
    // The map is the word before "> NULL", whatever spaces the program's
    // path holds and whatever quote ends the line.
    fx::write_file(shell.bin / "comspec",
                   "#!/bin/sh\n"
                   "printf '%s|%s\\n' \"$1\" \"$2\" >> \"$LOG\"\n"
                   "map=${2%\\\"}; map=${map% > NULL}; map=${map##* }\n"
                   "if [ -f \"$STASH/$map\" ]; then cp \"$STASH/$map\" \"$map\"; fi\n",
                   true);
    fx::TempDir install, dir;
    ASSERT_EQ(install.path().find_first_of(" \"%"), std::string::npos)
        << "the expected lines take the scratch directory's path as it is";
    const std::string exe = copy_texglean(install / c.bin);
    fx::write_file(install / c.bin + "/" + c.unpacker, "#!/bin/sh\n", true);
    const auto maps = tg::write_id1(dir, small_maps());
    for (int n : {3, 8}) {
      shell.stash(n, maps[n - 1].bytes);
      std::remove((dir / tg::map_path(n)).c_str());
    }
    if (c.also_here) fx::write_file(dir / "lumpgrab.exe", "");
    Files expected = fx::snapshot(dir.path());

    const fx::RunResult r = fx::run(dir.path(), {exe}, shell.env());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, tg::run_output(maps));
    auto line = [&](char n) {
      std::string text = win ? c.windows_line : c.line;
      const std::size_t install_at = text.find("INSTALL");
      if (install_at != std::string::npos)
        text.replace(install_at, 7, fx::own_path(install.path()));
      text[text.find("e1mN") + 3] = n;
      return text + "\n";
    };
    EXPECT_EQ(shell.log(), line('3') + line('8'));
    for (int n : {3, 8}) expected[tg::map_path(n)] = maps[n - 1].bytes;
    expected["QUAKETEX.WAD"] = tg::expected_wad(maps);
    EXPECT_EQ(fx::compare(expected, fx::snapshot(dir.path())), "");
  }
}

// The installed layout for real: the system's shell (on Windows the C
// runtime's interpreter) starts the unpacker from beside texglean, its path
// with or without spaces, or with characters that the shell would read as
// its own syntax (a name Windows does not allow among them). cmd.exe puts
// a variable's value in place of %PATH% even inside quotes, so there such a
// path is no unpacker's (status 4); a single '%' is a plain character.
TEST(TexgleanAcquire, InstalledUnpackerExtractsEveryMapFromThePack) {
  for (const char* bin : {"usr/bin", "Program Files/Gleanery", "Games & Mods (1)/bin",
                          "it's $HOME; `touch x` \\ \"q\"/bin", "a,b", "a;b", "a=b", "a(b)",
                          "a&b", "a^b", "x y(1)&z", "100% mods", "a%PATH%b"}) {
    SCOPED_TRACE(bin);
    if (fx::windows() && std::string(bin).find('"') != std::string::npos) continue;
    const bool expanded = fx::windows() && std::string(bin) == "a%PATH%b";
    fx::TempDir install, dir;
    const std::string exe = copy_texglean(install / bin);
    fx::write_file(install / bin + (fx::windows() ? "/lumpgrab.exe" : "/lumpgrab"),
                   fx::read_file(fx::tool("lumpgrab")), true);
    const auto maps = write_packed_id1(dir);
    const Files before = fx::snapshot(dir.path());

    const fx::RunResult r = fx::run(dir.path(), {exe});
    EXPECT_EQ(r.err, "");
    if (expanded) {
      EXPECT_EQ(r.status, 4);
      EXPECT_EQ(r.out, std::string(tg::kBanner) + kObtaining + tags_until(1) +
                           "ERROR: This program requires LUMPGRAB.EXE if your maps are not\n"
                           "       already unpacked.\n");
      EXPECT_EQ(fx::compare(before, fx::snapshot(dir.path())), "");
      continue;
    }
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, tg::run_output(maps));
    EXPECT_EQ(fx::compare(unpacked(before, maps), fx::snapshot(dir.path())), "");
  }
}

// Without /proc (as on macOS and the BSDs, or in a mount namespace where it
// is hidden) texglean finds its own file as the shell did: along PATH for a
// bare name, else by the path it was started by. The unpacker beside it is
// found from there.
TEST(TexgleanAcquire, FindsItsOwnFileWithoutProc) {
  if (fx::windows()) GTEST_SKIP() << "Windows has no /proc to do without";
  // Built with the sanitizers (as the programs then are), the sanitizers'
  // own runtime reads /proc and fails without it.
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' runtime needs /proc";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the sanitizers' runtime needs /proc";
#endif
#endif
  if (fx::run("/", {"unshare", "-m", "true"}).status != 0)
    GTEST_SKIP() << "no mount namespace here (not root)";
  fx::TempDir install;
  copy_texglean(install / "bin");
  fx::write_file(install / "bin/lumpgrab", fx::read_file(fx::tool("lumpgrab")), true);
  const std::string hide_proc = "mount -t tmpfs none /proc && exec \"$@\"";
  const std::string relative = ".." + install.path().substr(install.path().rfind('/'));
  struct Case {
    const char* what;
    std::string started_as;
    const char* bin_here;  // a directory of the game directory on PATH, holding both programs
    bool linked;           // PATH leads to a symbolic link to texglean, with no unpacker beside it
  } cases[] = {
      {"from PATH", "texglean", nullptr, false},
      {"by a relative path", relative + "/bin/texglean", nullptr, false},
      // A relative directory whose name, at the start of a shell's line,
      // would read as an assignment.
      {"from a relative directory of PATH", "texglean", "tools=1", false},
      {"through a link on PATH", "texglean", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fx::TempDir dir, links;
    const auto maps = write_packed_id1(dir);
    std::string bin = install / "bin";
    if (c.bin_here) {
      bin = c.bin_here;
      copy_texglean(dir / bin);
      fx::write_file(dir / bin + "/lumpgrab", fx::read_file(fx::tool("lumpgrab")), true);
    }
    if (c.linked) {
      ASSERT_EQ(symlink((bin + "/texglean").c_str(), (links / "texglean").c_str()), 0);
      bin = links.path();
    }
    const Files before = fx::snapshot(dir.path());
    const fx::RunResult r =
        fx::run(dir.path(), {"unshare", "-m", "/bin/sh", "-c", hide_proc, "sh", c.started_as},
                {{"PATH", bin + ":/usr/bin:/bin"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, tg::run_output(maps));
    EXPECT_EQ(fx::compare(unpacked(before, maps), fx::snapshot(dir.path())), "");
  }
}

// In a root without /bin/sh (hidden here in a mount namespace) no command
// interpreter can run the unpacker, with or without a COMSPEC: the map stays
// missing, and the second line of the status 1 message names the shell as
// the cause. Nothing is created, NULL included, and the pack and the
// unpacker stay as they were.
TEST(TexgleanAcquire, MissingShellIsNamedAsTheCause) {
  if (fx::windows()) GTEST_SKIP() << "Windows runs cmd.exe, not /bin/sh";
  if (fx::run("/", {"unshare", "-m", "true"}).status != 0)
    GTEST_SKIP() << "no mount namespace here (not root)";
  const std::string hide_bin = "mount -t tmpfs none /bin && exec \"$@\"";
  struct Case {
    const char* what;
    const char* comspec;  // written as COMSPEC; nullptr: none
  } cases[] = {
      {"no COMSPEC", nullptr},
      {"a COMSPEC whose shell is gone too", "#!/bin/sh\nexit 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fx::TempDir bin, dir;
    write_packed_id1(dir);
    fx::write_file(dir / "lumpgrab", fx::read_file(fx::tool("lumpgrab")), true);
    std::vector<fx::EnvChange> env;
    if (c.comspec) {
      fx::write_file(bin / "comspec", c.comspec, true);
      env.push_back({"COMSPEC", bin / "comspec"});
    }
    const Files before = fx::snapshot(dir.path());

    const fx::RunResult r = fx::run(
        dir.path(), {"unshare", "-m", "/bin/sh", "-c", hide_bin, "sh", fx::tool("texglean")}, env);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, std::string(tg::kBanner) + kObtaining + tags_until(1) +
                         "\nERROR: 'maps/e1m1.bsp' does not exist and cannot be extracted from "
                         "'PAK0.PAK'.\n"
                         "       The shell '/bin/sh' cannot be run.\n");
    EXPECT_EQ(fx::compare(before, fx::snapshot(dir.path())), "");
  }
}

// Of the spellings of "lumpgrab", only executable files count, the exact
// spelling first, then byte order; "lumpgrab.exe" in any case comes before
// them all. The stand-ins tell which of them ran, and supply the map.
TEST(TexgleanAcquire, FirstExecutableSpellingOfTheUnpackerRuns) {
  if (fx::windows()) GTEST_SKIP() << "on Windows a program needs its .exe";
  struct Unpacker {
    const char* name;
    bool executable;
  };
  struct Case {
    const char* what;
    std::vector<Unpacker> here;    // in the current directory
    std::vector<Unpacker> beside;  // beside texglean
    const char* ran;               // as the shell started it; "" for none
  } cases[] = {
      {"a plain file hides no program", {{"lumpgrab", false}, {"LUMPGRAB", true}}, {}, "./LUMPGRAB"},
      {"the exact spelling first", {{"LUMPGRAB", true}, {"lumpgrab", true}}, {}, "./lumpgrab"},
      {"then byte order", {{"LumpGrab", true}, {"LUMPGRAB", true}, {"lumpGRAB", false}}, {},
       "./LUMPGRAB"},
      {"no program here, one beside", {{"lumpgrab", false}},
       {{"lumpgrab", false}, {"Lumpgrab", true}}, "BIN/Lumpgrab"},
      {"no program anywhere", {{"lumpgrab", false}, {"LUMPGRAB", false}}, {{"LumpGrab", false}},
       ""},
      {"an .exe that can run comes first", {{"lumpgrab", true}, {"LumpGrab.exe", true}}, {},
       "./LumpGrab.exe"},
      {"an .exe that cannot run hides no program",
       {{"lumpgrab.exe", false}, {"LUMPGRAB.EXE", false}, {"lumpgrab", true}}, {}, "./lumpgrab"},
      {"nor one beside", {}, {{"lumpgrab.exe", false}, {"lumpgrab", true}}, "BIN/lumpgrab"},
  };
  const char stand_in[] =
      "#!/bin/sh\n"
      "echo \"$0 $*\" >> \"$LOG\"\n"
      "mkdir -p maps && cp \"$STASH/$3\" \"$3\"\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fx::TempDir bin, install, dir;
    const std::string exe = copy_texglean(install.path());
    const auto maps = tg::write_id1(dir, small_maps());
    fx::write_file(bin / tg::map_path(6), maps[5].bytes);
    std::remove((dir / tg::map_path(6)).c_str());
    for (const Unpacker& u : c.here) fx::write_file(dir / u.name, stand_in, u.executable);
    for (const Unpacker& u : c.beside) fx::write_file(install / u.name, stand_in, u.executable);
    Files expected = fx::snapshot(dir.path());

    const fx::RunResult r =
        fx::run(dir.path(), {exe}, {{"LOG", bin / "log"}, {"STASH", bin.path()}});
    EXPECT_EQ(r.err, "");
    const std::string log = fx::path_exists(bin / "log") ? fx::read_file(bin / "log") : "";
    if (*c.ran) {
      std::string ran = c.ran;
      if (ran.rfind("BIN/", 0) == 0) ran = install.path() + ran.substr(3);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, tg::run_output(maps));
      EXPECT_EQ(log, ran + " PAK0.PAK -e maps/e1m6.bsp\n");
      expected[tg::map_path(6)] = maps[5].bytes;
      expected["QUAKETEX.WAD"] = tg::expected_wad(maps);
    } else {
      EXPECT_EQ(r.status, 4);
      EXPECT_EQ(r.out, std::string(tg::kBanner) + kObtaining + tags_until(6) +
                           "ERROR: This program requires LUMPGRAB.EXE if your maps are not\n"
                           "       already unpacked.\n");
      EXPECT_EQ(log, "");
    }
    EXPECT_EQ(fx::compare(expected, fx::snapshot(dir.path())), "");
  }

  // With nothing that can run, the .exe is still the unpacker: the shell
  // cannot start it, and the map stays missing.
  fx::TempDir dir;
  const auto maps = tg::write_id1(dir, small_maps());
  std::remove((dir / tg::map_path(6)).c_str());
  fx::write_file(dir / "lumpgrab.exe", stand_in, false);
  fx::write_file(dir / "lumpgrab", stand_in, false);
  const Files before = fx::snapshot(dir.path());
  const fx::RunResult r = fx::run(dir.path(), {fx::tool("texglean")});
  EXPECT_EQ(r.status, 1);
  fx::TempDir scratch;
  fx::write_file(scratch / "lumpgrab.exe", stand_in, false);
  EXPECT_EQ(r.err, shell_error(scratch, "./lumpgrab.exe PAK0.PAK -e maps/e1m6.bsp > NULL"));
  EXPECT_EQ(r.out, std::string(tg::kBanner) + kObtaining + tags_until(6) +
                       "\nERROR: 'maps/e1m6.bsp' does not exist and cannot be extracted from "
                       "'PAK0.PAK'.\n");
  EXPECT_EQ(fx::compare(before, fx::snapshot(dir.path())), "");
}

// A COMSPEC that names no program that can be started is passed over: the
// system's shell (on Windows the C runtime's interpreter) runs the unpacker.
TEST(TexgleanAcquire, ComspecThatCannotRunIsPassedOver) {
  struct Case {
    const char* what;
    const char* file;  // written as COMSPEC; nullptr: COMSPEC is the bin directory itself
    bool executable;
  } cases[] = {
      {"a directory", nullptr, false},
      {"a file without the execute bit", "#!/bin/sh\nexit 0\n", false},
      {"a script whose interpreter is missing", "#!/no/such/shell\n", true},
      {"an executable file of no known format", "\x01\x02 no program\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (fx::windows() && c.executable) continue;  // the execute bit means nothing there
    fx::TempDir bin, dir;
    std::string comspec = bin.path();
    if (c.file) {
      comspec = bin / "comspec";
      fx::write_file(comspec, c.file, c.executable);
    }
    // A Windows program gets the Windows path, which the tests' bridge to
    // shell scripts leaves alone.
    if (fx::windows()) comspec = fx::own_path(comspec);
    const auto maps = write_packed_id1(dir);
    fx::write_file(dir / (fx::windows() ? "lumpgrab.exe" : "lumpgrab"),
                   fx::read_file(fx::tool("lumpgrab")), true);
    const Files before = fx::snapshot(dir.path());

    const fx::RunResult r = tg::run_texglean(dir, {}, {{"COMSPEC", comspec}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, tg::run_output(maps));
    EXPECT_EQ(fx::compare(unpacked(before, maps), fx::snapshot(dir.path())), "");
  }
}

// The unpacker's output file NULL is deleted after the phase, but a
// directory of that name is not. The system's shell (on Windows cmd.exe)
// cannot send the unpacker's output into a directory: it says so and runs
// nothing, so a missing map stays missing.
TEST(TexgleanAcquire, DirectoryNamedNullStays) {
  const char* unpacker = fx::windows() ? "lumpgrab.exe" : "lumpgrab";
  for (const bool missing : {false, true}) {
    SCOPED_TRACE(missing ? "a map missing" : "every map present");
    fx::TempDir dir;
    const auto maps = write_packed_id1(dir);
    for (int n = 1; n <= 8; ++n)
      if (!missing || n != 4) fx::write_file(dir / tg::map_path(n), maps[n - 1].bytes);
    fx::write_file(dir / unpacker, fx::read_file(fx::tool("lumpgrab")), true);
    ASSERT_EQ(mkdir((dir / "NULL").c_str(), 0755), 0);
    Files expected = fx::snapshot(dir.path());

    const fx::RunResult r = tg::run_texglean(dir);
    if (missing) {
      EXPECT_EQ(r.status, 1);
      fx::TempDir scratch;
      ASSERT_EQ(mkdir((scratch / "NULL").c_str(), 0755), 0);
      EXPECT_EQ(r.err, shell_error(scratch, fx::windows()
                                                ? "lumpgrab PAK0.PAK -e maps/e1m4.bsp > NULL"
                                                : "./lumpgrab PAK0.PAK -e maps/e1m4.bsp > NULL"));
      EXPECT_NE(r.err, "");
      EXPECT_EQ(r.out, std::string(tg::kBanner) + kObtaining + tags_until(4) +
                           "\nERROR: 'maps/e1m4.bsp' does not exist and cannot be extracted "
                           "from 'PAK0.PAK'.\n");
    } else {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out, tg::run_output(maps));
      expected["QUAKETEX.WAD"] = tg::expected_wad(maps);
    }
    EXPECT_EQ(fx::compare(expected, fx::snapshot(dir.path())), "");
  }
}

// A directory read that fails is no end of the directory: the names read
// until then might miss a spelling that comes first, so a name spelt
// otherwise than on disk is not found at all, and the run ends with the
// status of a name that is not there. A name spelt exactly needs no
// directory read. The preloaded library fails every directory stream at its
// end, in texglean and in the unpacker, which says what it could not read.
TEST(TexgleanAcquire, UnreadableDirectoryFindsNoOtherSpelling) {
  if (fx::windows()) GTEST_SKIP() << "a preloaded library reaches the Linux programs only";
  const std::string not_extracted =
      "\nERROR: 'maps/e1m1.bsp' does not exist and cannot be extracted from 'PAK0.PAK'.\n";
  struct Case {
    const char* what;
    const char* pack;
    const char* maps;  // where the loose maps stand; nullptr: only in the pack
    int status;
    std::string err;
  } cases[] = {
      {"every name spelt as on disk", "PAK0.PAK", "maps/e1m%d.bsp", 0, ""},
      {"the pack in lower case", "pak0.pak", "maps/e1m%d.bsp", 3, ""},
      {"the maps in MAPS/", "PAK0.PAK", "MAPS/E1M%d.BSP", 1,
       "lumpgrab: cannot read directory '.'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fx::TempDir dir;
    const auto maps = write_packed_id1(dir, c.pack);
    for (int n = 1; n <= 8; ++n) {
      char path[32];
      std::snprintf(path, sizeof path, c.maps, n);
      fx::write_file(dir / path, maps[n - 1].bytes);
    }
    fx::write_file(dir / "lumpgrab.exe", fx::read_file(fx::tool("lumpgrab")), true);
    Files expected = fx::snapshot(dir.path());

    const fx::RunResult r = tg::run_texglean(dir, {}, fx::preload(READDIR_FAILS_PATH));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    if (c.status == 0) {
      EXPECT_EQ(r.out, tg::run_output(maps));
      expected["QUAKETEX.WAD"] = tg::expected_wad(maps);
    } else if (c.status == 3) {
      EXPECT_EQ(r.out, std::string(tg::kBanner) + tg::kRefusal);
    } else {
      EXPECT_EQ(r.out, std::string(tg::kBanner) + kObtaining + tags_until(1) + not_extracted);
    }
    EXPECT_EQ(fx::compare(expected, fx::snapshot(dir.path())), "");
  }
}

}  // namespace
