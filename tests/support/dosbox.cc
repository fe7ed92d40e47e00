#include "dosbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

namespace fx {

namespace {

// One start takes about a second, a case a few hundredths more; a hang must
// fail the run, not hold it.
constexpr int DOSBOX_TIME_LIMIT_SECONDS = 240;

const char DOSBOX_CONFIG[] =
    "[sdl]\nfullscreen=false\noutput=surface\n"
    "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
    "[cpu]\ncore=dynamic\ncputype=auto\ncycles=fixed 200000\n"
    "[mixer]\nnosound=true\n"
    "[speaker]\npcspeaker=false\ntandy=off\n"
    "[dos]\nxms=true\nems=false\numb=true\n";

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return text;
}

std::map<std::string, std::string> upper_keys(const std::map<std::string, std::string>& files) {
  std::map<std::string, std::string> out;
  for (const auto& [path, contents] : files) out[upper(path)] = contents;
  return out;
}

// DOS text as the tests compare it: "\r\n" becomes "\n"; counts the bare "\n".
std::string from_dos_text(const std::string& text, int* bare) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++*bare;
    out += text[i];
  }
  return out;
}

std::string case_dir(std::size_t index) {
  char name[16];
  std::snprintf(name, sizeof name, "C%04zu", index);
  return name;
}

void copy_program(const std::string& from, const std::string& to) {
  write_file(to, read_file(from));
}

}  // namespace

std::string dos_program(const std::string& program) {
  if (program == "texglean") return DOS_TEXGLEAN_PATH;
  if (program == "pakpeel") return DOS_PAKPEEL_PATH;
  if (program == "lumpgrab") return DOS_LUMPGRAB_PATH;
  if (program == "run") return DOS_RUN_PATH;
  ADD_FAILURE() << "no such DOS program: " << program;
  return "";
}

std::vector<DosResult> run_in_dosbox(const std::vector<DosCase>& cases) {
  TempDir home;
  TempDir drive;
  copy_program(dos_program("run"), drive / "RUN.EXE");
  for (const char* program : {"pakpeel", "lumpgrab"})
    copy_program(dos_program(program), drive / (upper(program) + ".EXE"));
  mkdir((drive / "OUT").c_str(), 0755);

  std::string batch = "@ECHO OFF\r\n";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const DosCase& c = cases[i];
    const std::string dir = case_dir(i);
    mkdir((drive / dir).c_str(), 0755);
    for (const auto& [path, contents] : c.files) write_file(drive / (dir + "/" + path), contents);
    std::string line = "\\RUN.EXE ";
    if (c.unwritable_output) line += "/R ";
    line += "\\OUT\\" + dir + " \\" + upper(c.program) + ".EXE";
    for (const std::string& arg : c.args) line += " " + arg;
    batch += "CD \\" + dir + "\r\n" + line + "\r\n";
  }
  batch += "CD \\\r\n";
  write_file(drive / "TESTS.BAT", batch);
  write_file(home / "dosbox.conf", DOSBOX_CONFIG);

  const RunResult dosbox =
      run(home.path(),
          {"timeout", std::to_string(DOSBOX_TIME_LIMIT_SECONDS), "dosbox", "-conf",
           home / "dosbox.conf", "-c", "mount c \"" + drive.path() + "\"", "-c", "c:", "-c",
           "call TESTS.BAT", "-c", "exit"},
          {{"HOME", home.path()}, {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
  EXPECT_EQ(dosbox.status, 0) << "DOSBox did not end in time\n" << dosbox.out << dosbox.err;

  std::vector<DosResult> results;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string base = drive / ("OUT/" + case_dir(i));
    DosResult r;
    if (path_exists(base + ".ST")) r.status = std::stoi(read_file(base + ".ST"));
    if (path_exists(base + ".OUT")) r.out = from_dos_text(read_file(base + ".OUT"), &r.bare_line_ends);
    if (path_exists(base + ".ERR")) r.err = from_dos_text(read_file(base + ".ERR"), &r.bare_line_ends);
    r.files = upper_keys(snapshot(drive / case_dir(i)));
    results.push_back(r);
  }
  return results;
}

DosResult run_on_linux(const DosCase& c) {
  TempDir dir;
  for (const auto& [path, contents] : c.files) write_file(dir / path, contents);
  std::vector<std::string> argv{tool(c.program)};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  const RunResult run_result = run(dir.path(), argv);
  DosResult r;
  r.status = run_result.status;
  r.out = run_result.out;
  r.err = run_result.err;
  r.files = upper_keys(snapshot(dir.path()));
  return r;
}

void expect_same(const DosResult& linux_result, const DosResult& dos_result) {
  EXPECT_EQ(dos_result.out, linux_result.out);
  EXPECT_EQ(dos_result.err, linux_result.err);
  EXPECT_EQ(dos_result.status, linux_result.status);
  EXPECT_EQ(compare(linux_result.files, dos_result.files), "");
  EXPECT_EQ(dos_result.bare_line_ends, 0) << "a line of DOS text ends without CR";
}

}  // namespace fx
