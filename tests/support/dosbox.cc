/*
 * Runs a list of program cases twice, as DOS builds inside one DOSBox session and as native tools
 * on Linux, and checks that both give the same result. For DOS, a temporary directory becomes
 * drive C: and gets the programs and a directory per case, and one batch file runs the cases in
 * order through RUN. The files that RUN leaves under OUT are read back once DOSBox has ended. Both
 * runs yield a DosResult with upper-cased file names, so the two can be compared field by field.
 * The cases share one DOS shell, so whatever a case changes there has to be put back before the
 * next.
 */
#include "dosbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace fx {

namespace {

// One start takes about a second, a case a few hundredths more; a hang must
// fail the run, not hold it.
constexpr int DOSBOX_TIME_LIMIT_SECONDS = 240;

// The normal core emulating a 386 refuses what a 386 lacks (bswap, cmov,
// cpuid...) as an invalid opcode, so that an instruction beyond the 386
// in the programs fails the tests; the dynamic core would run it.
const char DOSBOX_CONFIG[] =
    "[sdl]\nfullscreen=false\noutput=surface\n"
    "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
    "[cpu]\ncore=normal\ncputype=386_slow\ncycles=fixed 200000\n"
    "[mixer]\nnosound=true\n"
    "[speaker]\npcspeaker=false\ntandy=off\n"
    "[dos]\nxms=true\nems=false\numb=true\n";

// Paths that differ only in case fall together here, and the later one in map order wins: with "a"
// and "A" the contents of "a" stay, as capitals sort first.
std::map<std::string, std::string> upper_keys(const std::map<std::string, std::string>& files) {
  std::map<std::string, std::string> out;
  for (const auto& [path, contents] : files) out[upper(path)] = contents;
  return out;
}

void copy_program(const std::string& from, const std::string& to) {
  write_file(to, read_file(from), true);
}

// The palette and its marker at the end of texglean's file.
constexpr std::size_t PALETTE_TAIL_SIZE = 8 + 768;

// Cuts the last 8 + 768 = 776 bytes, from the DOS and the Linux build alike. A file shorter than
// that would come back whole, since the unsigned difference wraps to a huge count.
std::string without_palette(const std::string& program) {
  const std::string bytes = read_file(program);
  return bytes.substr(0, bytes.size() - PALETTE_TAIL_SIZE);
}

// Has to equal the 25 rows that RUN reads back in screen.h, or screen_of() would expect a
// different part of the output.
constexpr std::size_t SCREEN_ROWS = 25;

// An empty 1.44 MB floppy disk, formatted FAT12 as DOS formats it: the boot
// sector's parameters, two FATs of nine sectors and 224 root entries.
std::string blank_floppy() {
  constexpr std::size_t SECTOR = 512;
  // 2880 sectors of 512 bytes are 1,474,560 bytes. The zeros already mean free clusters and an
  // empty root directory, so only the few bytes below need setting.
  std::string disk(2880 * SECTOR, '\0');
  const unsigned char boot[] = {0xEB, 0x3C, 0x90, 'G', 'L', 'E', 'A', 'N', 'E', 'R', 'Y',
                                0x00, 0x02,  // bytes per sector
                                1,           // sectors per cluster
                                1, 0,        // reserved sectors
                                2,           // FATs
                                224, 0,      // root entries
                                0x40, 0x0B,  // sectors: 2880
                                0xF0,        // media
                                9, 0,        // sectors per FAT
                                18, 0, 2, 0};  // sectors per track, heads
  // The fields are packed by position, low byte first: 0x40, 0x0B is 0x0B40, or 2880 sectors. As
  // many bytes are replaced as are put in, so the image keeps its size.
  disk.replace(0, sizeof boot, reinterpret_cast<const char*>(boot), sizeof boot);
  disk[510] = '\x55';
  disk[511] = '\xAA';
  // The first FAT follows the one reserved sector and the second starts nine sectors later, at 1 +
  // 9 = 10. The three bytes pack the two reserved 12-bit entries, 0xFF0 with the media byte in it
  // and 0xFFF.
  for (std::size_t fat : {1, 10}) disk.replace(fat * SECTOR, 3, "\xF0\xFF\xFF");
  return disk;
}

// The directories below a floppy case's root that are copied to the disk
// and back: those its files name, and MAPS, which the programs make.
std::vector<std::string> floppy_dirs(const DosCase& c) {
  // Only the first level of each path counts: "maps/a.wad" and "Maps/b.wad" together add nothing
  // to MAPS. Files without a slash are skipped, as the batch file's COPY *.* takes those.
  std::vector<std::string> dirs{"MAPS"};
  for (const auto& entry : c.files) {
    const std::string path = upper(entry.first);
    const std::size_t slash = path.find('/');
    if (slash == std::string::npos) continue;
    const std::string dir = path.substr(0, slash);
    if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(dir);
  }
  return dirs;
}

// The case's directory for the files compared: on a floppy, the copy of
// what the disk holds afterwards.
std::string result_dir(std::size_t index, const DosCase& c) {
  // Case 7 on a floppy is read from A0007 and not C0007, which still holds the input files and
  // would hide a file that the program deleted.
  return c.on_floppy ? "A" + case_dir(index).substr(1) : case_dir(index);
}

// These two values are put back after a case that changes COMSPEC or PATH.
constexpr char DOSBOX_COMSPEC[] = "Z:\\COMMAND.COM";
constexpr char DOSBOX_PATH[] = "Z:\\";

}  // namespace

// Changes ASCII letters only, whatever the locale; other bytes pass through as they are.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return text;
}

// With an empty `drive` the path starts at the root of the current drive, as in
// "\TG\TEXGLEAN.EXE"; a floppy case passes "C:" because its current drive is A:.
std::string program_path(const DosCase& c, const std::string& drive) {
  return c.program == "texglean" ? drive + "\\" + texglean_dir(c.texglean_at) + "\\TEXGLEAN.EXE"
                                 : drive + "\\" + upper(c.program) + ".EXE";
}

std::string dos_program(const std::string& program) {
  if (program == "texglean") return DOS_TEXGLEAN_PATH;
  if (program == "pakpeel") return DOS_PAKPEEL_PATH;
  if (program == "lumpgrab") return DOS_LUMPGRAB_PATH;
  if (program == "run") return DOS_RUN_PATH;
  if (program == "selftest") return DOS_SELFTEST_PATH;
  if (program == "overheap") return DOS_OVERHEAP_PATH;
  ADD_FAILURE() << "no such DOS program: " << program;
  return "";
}

// A CR is dropped only in front of an LF, and an LF without one is kept but counted: "a\r\nb\n"
// becomes "a\nb\n" and adds 1. The count is added to and never reset, so one counter can serve
// both output and error text.
std::string from_dos_text(const std::string& text, int* bare) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++*bare;
    out += text[i];
  }
  return out;
}

// RUN writes the .HP file only when it saw a program end through its hook; without the file the
// result's figures stay as they were.
void read_heap_report(const std::string& base, DosResult* result) {
  if (!path_exists(base + ".HP")) return;
  const std::string report = read_file(base + ".HP");
  if (std::sscanf(report.c_str(), "%d %d", &result->heap_used, &result->heap_untouched) != 2)
    ADD_FAILURE() << "a heap report that is not two figures: " << report;
}

// Case 7 gives "C0007", short enough for a DOS name and for ".IMG" or RUN's extensions after it.
std::string case_dir(std::size_t index) {
  char name[24];
  std::snprintf(name, sizeof name, "C%04zu", index);
  return name;
}

// Where each placement puts TEXGLEAN.EXE on drive C:.
const char* texglean_dir(TexgleanAt at) {
  switch (at) {
    case TexgleanAt::WITH_UNPACKER: return "TGL";
    case TexgleanAt::WITHOUT_PALETTE: return "TGS";
    default: return "TG";
  }
}

std::map<std::string, std::string> files_left(const std::string& dir, bool unpacker_here) {
  // The unpacker's copy is LUMPGRAB.EXE on DOS and lumpgrab on Linux, so both names are removed,
  // after upper-casing, to keep it out of the comparison.
  std::map<std::string, std::string> files = upper_keys(snapshot(dir));
  if (unpacker_here) {
    files.erase("LUMPGRAB.EXE");
    files.erase("LUMPGRAB");
  }
  return files;
}

void put_programs(const std::string& drive) {
  copy_program(dos_program("run"), drive + "/RUN.EXE");
  for (const char* program : {"pakpeel", "lumpgrab", "selftest", "overheap"})
    copy_program(dos_program(program), drive + "/" + upper(program) + ".EXE");
  for (TexgleanAt at : {TexgleanAt::ALONE, TexgleanAt::WITH_UNPACKER})
    copy_program(dos_program("texglean"), drive + "/" + texglean_dir(at) + "/TEXGLEAN.EXE");
  // TGL must stay the name that texglean_dir() gives for WITH_UNPACKER, so that the unpacker lies
  // beside that copy of texglean.
  copy_program(dos_program("lumpgrab"), drive + "/TGL/LUMPGRAB.EXE");
  write_file(drive + "/" + texglean_dir(TexgleanAt::WITHOUT_PALETTE) + "/TEXGLEAN.EXE",
             without_palette(dos_program("texglean")));
}

std::vector<DosResult> run_in_dosbox(const std::vector<DosCase>& cases, bool ems) {
  TempDir home;
  TempDir drive;
  put_programs(drive.path());
  mkdir((drive / "OUT").c_str(), 0755);

  std::string batch = "@ECHO OFF\r\n";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const DosCase& c = cases[i];
    const std::string dir = case_dir(i);
    // Made even for a case without files, since the batch file changes into it.
    mkdir((drive / dir).c_str(), 0755);
    for (const auto& [path, contents] : c.files) write_file(drive / (dir + "/" + path), contents);
    if (c.unpacker_here) copy_program(dos_program("lumpgrab"), drive / (dir + "/LUMPGRAB.EXE"));
    // On a floppy the run's paths name drive C:.
    const std::string on_c = c.on_floppy ? "C:" : "";
    const std::string program = program_path(c, on_c);
    // RUN takes options only up to the first word without a leading slash, so they all have to
    // come before the base name and the program.
    std::string line = on_c + "\\RUN.EXE ";
    if (c.unwritable_output) line += "/R ";
    if (c.console_output) line += "/C ";
    if (c.closed_handle >= 0) line += "/" + std::to_string(c.closed_handle) + " ";
    if (c.environment_padding > 0)
      line += "/P:" + std::to_string(c.environment_padding) + ":" + c.padding_name +
              (c.padding_end.empty() ? "" : ":" + c.padding_end) + " ";
    if (!c.dos_event.empty()) line += c.dos_event + " ";
    if (!c.dos_version.empty()) line += "/V:" + c.dos_version + " ";
    // The base lies in OUT, outside the case's directory, so RUN's own files do not show up among
    // those the program left.
    line += on_c + "\\OUT\\" + dir + " " + program;
    // Typed arguments go in as one piece, quotes and all. The others are joined by blanks without
    // quoting, so one that holds a blank would arrive as two.
    if (c.typed_args)
      line += " " + *c.typed_args;
    else
      for (const std::string& arg : c.args) line += " " + arg;
    batch += "CD \\" + dir + "\r\n";
    if (!c.directory.empty()) {
      std::string below = c.directory;
      std::replace(below.begin(), below.end(), '/', '\\');
      batch += "CD " + below + "\r\n";
    }
    if (c.on_floppy) {
      // The image lies beside the case's directory, not in it, so that COPY *.* does not try to
      // put it on the disk.
      write_file(drive / (dir + ".IMG"), blank_floppy());
      batch += "IMGMOUNT A \\" + dir + ".IMG -t floppy >NUL\r\nCOPY *.* A:\\ >NUL\r\n";
      // COPY *.* leaves out subdirectories, so each is made and copied by itself. The test for NUL
      // in it skips one that does not exist, as MAPS may not yet.
      for (const std::string& sub : floppy_dirs(c))
        batch += "IF EXIST " + sub + "\\NUL MD A:\\" + sub + "\r\nIF EXIST " + sub +
                 "\\NUL COPY " + sub + "\\*.* A:\\" + sub + " >NUL\r\n";
      batch += "A:\r\n";
    }
    if (c.comspec) batch += "SET COMSPEC=" + *c.comspec + "\r\n";
    // With PATH emptied, a search for COMMAND.COM can find only the copy in the current directory.
    // Afterwards that copy is deleted, so that it is not taken for a file the program left.
    if (c.interpreter_here)
      batch += std::string("COPY ") + DOSBOX_COMSPEC + " . >NUL\r\nSET PATH=\r\n";
    batch += line + "\r\n";
    if (c.comspec) batch += std::string("SET COMSPEC=") + DOSBOX_COMSPEC + "\r\n";
    if (c.interpreter_here)
      batch += std::string("SET PATH=") + DOSBOX_PATH + "\r\nDEL COMMAND.COM\r\n";
    if (c.on_floppy) {
      const std::string back = "C:\\" + result_dir(i, c);
      // Leaves A: before its files are copied back and the image is unmounted, which frees the
      // drive letter for the next floppy case.
      batch += "C:\r\nMD " + back + "\r\nCOPY A:\\*.* " + back + " >NUL\r\n";
      for (const std::string& sub : floppy_dirs(c))
        batch += "IF EXIST A:\\" + sub + "\\NUL MD " + back + "\\" + sub + "\r\nIF EXIST A:\\" +
                 sub + "\\NUL COPY A:\\" + sub + "\\*.* " + back + "\\" + sub + " >NUL\r\n";
      batch += "IMGMOUNT -u A >NUL\r\n";
    }
  }
  batch += "CD \\\r\n";
  write_file(drive / "TESTS.BAT", batch);
  std::string config = DOSBOX_CONFIG;
  // The 9 is the length of "ems=false", which has to stay in DOSBOX_CONFIG exactly so for the
  // search to find it.
  if (ems) config.replace(config.find("ems=false"), 9, "ems=true");
  write_file(home / "dosbox.conf", config);

  // The dummy drivers let DOSBox run without a display or sound. `call` returns to the startup
  // commands after the batch file, so that `exit` is reached.
  const RunResult dosbox =
      run(home.path(),
          {"timeout", std::to_string(DOSBOX_TIME_LIMIT_SECONDS), "dosbox", "-conf",
           home / "dosbox.conf", "-c", "mount c \"" + drive.path() + "\"", "-c", "c:", "-c",
           "call TESTS.BAT", "-c", "exit"},
          {{"HOME", home.path()}, {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
  // A failure here does not stop the function, so the results of the cases that did finish are
  // still read.
  EXPECT_EQ(dosbox.status, 0) << "DOSBox did not end in time\n" << dosbox.out << dosbox.err;

  std::vector<DosResult> results;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string base = drive / ("OUT/" + case_dir(i));
    DosResult r;
    // A case that was never reached has no such file and keeps the default status; -1 in the file
    // means that RUN could not start the program.
    if (path_exists(base + ".ST")) r.status = std::stoi(read_file(base + ".ST"));
    if (path_exists(base + ".OUT"))
      r.out = from_dos_text(read_file(base + ".OUT"), &r.bare_line_ends);
    if (path_exists(base + ".ERR"))
      r.err = from_dos_text(read_file(base + ".ERR"), &r.bare_line_ends);
    if (path_exists(base + ".24")) r.critical_answer = std::stoi(read_file(base + ".24"));
    read_heap_report(base, &r);
    r.files = files_left(drive / result_dir(i, cases[i]), cases[i].unpacker_here);
    results.push_back(r);
  }
  return results;
}

// Of the arguments only `args` is used here, not `typed_args`, and padding, DOS events and
// reported versions play no part. A comparison therefore holds only if `args` says the same as
// what was typed.
DosResult run_on_linux(const DosCase& c) {
  TempDir dir;
  TempDir bin;
  for (const auto& [path, contents] : c.files) write_file(dir / path, contents);
  if (c.unpacker_here) copy_program(tool("lumpgrab"), dir / "lumpgrab");
  std::string program = tool(c.program);
  if (c.program == "texglean" && c.texglean_at == TexgleanAt::WITH_UNPACKER) {
    // The copies go to `bin` and not to the case's directory, so they do not appear among the
    // files left.
    program = bin / "texglean";
    copy_program(tool("texglean"), program);
    copy_program(tool("lumpgrab"), bin / "lumpgrab");
  } else if (c.program == "texglean" && c.texglean_at == TexgleanAt::WITHOUT_PALETTE) {
    program = bin / "texglean";
    write_file(program, without_palette(tool("texglean")), true);
  }
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  std::vector<EnvChange> env;
  if (c.comspec && !c.comspec->empty()) env.push_back({"COMSPEC", *c.comspec});
  RunSetup setup;
  setup.terminal_output = c.console_output;
  if (c.closed_handle >= 0) setup.closed = {c.closed_handle};
  const RunResult run_result =
      run_with(c.directory.empty() ? dir.path() : dir / c.directory, argv, setup, env);
  DosResult r;
  r.status = run_result.status;
  r.out = run_result.out;
  r.err = run_result.err;
  r.files = files_left(dir.path(), c.unpacker_here);
  return r;
}

std::string screen_of(const std::string& text) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    rows.push_back(text.substr(start, end - start));
  rows.push_back(text.substr(start));
  if (rows.size() > SCREEN_ROWS) rows.erase(rows.begin(), rows.end() - SCREEN_ROWS);
  // For a blank row the search gives npos, and npos + 1 is 0, so the whole row is erased.
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string shown;
  for (const std::string& row : rows) shown += row + "\n";
  return shown;
}

void expect_same(const DosResult& linux_result, const DosResult& dos_result) {
  EXPECT_EQ(dos_result.out, linux_result.out);
  EXPECT_EQ(dos_result.err, linux_result.err);
  EXPECT_EQ(dos_result.status, linux_result.status);
  EXPECT_EQ(compare(linux_result.files, dos_result.files), "");
  EXPECT_EQ(dos_result.bare_line_ends, 0) << "a line of DOS text ends without CR";
}

std::vector<DosResult> expect_as_on_linux(const std::vector<DosCase>& cases) {
  const std::vector<DosResult> dos = run_in_dosbox(cases);
  EXPECT_EQ(dos.size(), cases.size());
  // The size check above does not end the function, so the loop keeps within both lists.
  for (std::size_t i = 0; i < cases.size() && i < dos.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    DosResult expected = run_on_linux(cases[i]);
    // Only a console case has its DOS output read from the screen, so only then is the Linux
    // output cut down to what a screen would show.
    if (cases[i].console_output) expected.out = screen_of(expected.out);
    expect_same(expected, dos[i]);
  }
  return dos;
}

}  // namespace fx
