// Running the MS-DOS programs in DOSBox, many cases to one start, beside
// the same cases run by the Linux programs, which are the reference.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e.h"

namespace fx {

// Where TEXGLEAN.EXE stands for a case: in a directory of its own, with
// LUMPGRAB.EXE beside it, or stripped of its palette (the last 776 bytes).
enum class TexgleanAt { ALONE, WITH_UNPACKER, WITHOUT_PALETTE };

// What a DOS case runs, as both harnesses run it, DOSBox and FreeDOS.
struct DosRun {
  std::string what;                          // names the case in failure messages
  std::map<std::string, std::string> files;  // written into its directory first
  // "texglean", "pakpeel", "lumpgrab", or (DOS only) "selftest", the
  // runtime's own checks, or "overheap", whose data reach into the stack's
  // room
  std::string program;
  std::vector<std::string> args;
  // The arguments as typed on the DOS command line, quotes and all, in place
  // of `args` joined by blanks; `args` stays what the Linux run gets.
  std::optional<std::string> typed_args = std::nullopt;
  TexgleanAt texglean_at = TexgleanAt::ALONE;
  // The unpacker in the case's directory: LUMPGRAB.EXE on DOS, the Linux
  // lumpgrab on Linux; left out of the files compared.
  bool unpacker_here = false;
  // COMSPEC for the run (the empty text unsets it); the shell's own
  // otherwise.
  std::optional<std::string> comspec = std::nullopt;
  // A standard handle (0, 1 or 2) that the program starts with closed, on
  // DOS and on Linux alike; -1: none.
  int closed_handle = -1;
  // Bytes of a variable `padding_name` at the start of the run's
  // environment (DOS only); 0: the environment as it is.
  std::size_t environment_padding = 0;
  std::string padding_name = "PAD";
  // The last bytes of that variable, after its filler.
  std::string padding_end = "";
  // The directory below the case's, levels separated by '/', in which the
  // program runs (and, in DOSBox, COMMAND.COM is copied for
  // `interpreter_here`); empty: the case's own. `files` name their paths
  // from the case's directory.
  std::string directory = "";
};

// A case in DOSBox: what it runs, and what only DOSBox's harness provides.
struct DosCase : DosRun {
  // Handle 1 is a file opened for reading only, so that every write to
  // standard output fails.
  bool unwritable_output = false;
  // Standard output on the console (on Linux a terminal); `out` is then
  // what the screen shows afterwards (see screen_of).
  bool console_output = false;
  // A copy of DOSBox's COMMAND.COM in the case's directory and no PATH for
  // the run, so that only that copy can run the unpacker; deleted again
  // afterwards.
  bool interpreter_here = false;
  // The case runs on drive A:, a 1.44 MB floppy disk of its own: its files
  // are copied there first, and the files compared are those the disk holds
  // afterwards (in its root and in the directories that `files` names, and
  // MAPS). A run that writes more than the disk holds meets a full disk.
  bool on_floppy = false;
  // What DOS raises during the run (DOS only), as RUN.EXE's option says:
  // "/B:FF:N" Ctrl-C, "/E:FF:N" a critical error (a write-protected disk)
  // at the N-th INT 21h call of function FF (hex) that the run makes, every
  // process counted from RUN's own EXEC; "/T:K" the first INT 21h 4Dh
  // reports termination type K. Empty: nothing.
  std::string dos_event = "";
  // The DOS version that DOSBox reports to the run, "MAJOR.MINOR" (DOS
  // only, RUN /V); empty: its own.
  std::string dos_version = "";
};

struct DosResult {
  int status = -1;
  std::string out;  // with its line ends "\r\n" made "\n"
  std::string err;  // the same
  // Every entry the case's directory holds afterwards, by path in upper
  // case (DOS shows every name so).
  std::map<std::string, std::string> files;
  // Lines of the output streams that end in a bare "\n", which a DOS
  // program's text must not have.
  int bare_line_ends = 0;
  // The answer (AL) of the program's critical-error handler to the error
  // that `dos_event` raised; -1 when none was raised.
  int critical_answer = -1;
  // The heap's high-water mark that the DOS program reported as it ended:
  // the most bytes of heap it used, and the bytes of the heap's room it
  // never touched; -1 when it reported none (a Linux run).
  int heap_used = -1;
  int heap_untouched = -1;
};

// Reads RUN.EXE's BASE.HP ("USED UNTOUCHED") into `result`, where it is.
void read_heap_report(const std::string& base, DosResult* result);

// The DOS program of `program` (PAKPEEL.EXE ..., RUN.EXE, SELFTEST.EXE,
// OVERHEAP.EXE), from the build.
std::string dos_program(const std::string& program);

// What the DOSBox and FreeDOS harnesses share.
//
// The directory of the case `index` on drive C: ("C0000").
std::string case_dir(std::size_t index);
// DOS text as the tests compare it: "\r\n" becomes "\n"; counts the bare
// "\n" into `bare`.
std::string from_dos_text(const std::string& text, int* bare);
// Every entry of a case's directory by path in upper case, but the unpacker
// put there for the run.
std::map<std::string, std::string> files_left(const std::string& dir, bool unpacker_here);
// Where TEXGLEAN.EXE stands on drive C: for a placement ("TG").
const char* texglean_dir(TexgleanAt at);
// The path of the program that case `c` runs, after the drive `drive` ("C:"
// or "" for the current one): C:\TG\TEXGLEAN.EXE or \PAKPEEL.EXE.
std::string program_path(const DosRun& c, const std::string& drive);
// `text` with its ASCII letters in upper case, as DOS shows names.
std::string upper(std::string text);
// Puts into the host directory `drive` RUN.EXE, the programs and
// TEXGLEAN.EXE in each of its places.
void put_programs(const std::string& drive);

// Runs every case in one DOSBox start, each in a fresh directory of its
// own with the three programs on drive C:, through the DOS-side runner, and
// returns their results in order. A DOSBox that does not end within the
// time limit fails the test. With `ems` DOSBox provides expanded memory,
// and with it the driver's device EMMXXXX0.
std::vector<DosResult> run_in_dosbox(const std::vector<DosCase>& cases, bool ems = false);

// The same case run by the Linux program in a fresh directory, its files
// by path in upper case; with `terminal_output` its standard output is a
// terminal.
DosResult run_on_linux(const DosRun& c, bool terminal_output = false);
inline DosResult run_on_linux(const DosCase& c) { return run_on_linux(c, c.console_output); }

// What a screen of 25 rows shows once `text` has been written to it: its
// last lines (the cursor's row below them counts), each without trailing
// blanks, and no empty rows at the end.
std::string screen_of(const std::string& text);

// Expects the DOS result to equal the Linux one in every part, and the DOS
// text to end its lines with "\r\n".
void expect_same(const DosResult& linux_result, const DosResult& dos_result);

// Runs the cases in one DOSBox start and expects each to give what its
// Linux run gives (on the console: what the screen shows then); returns the
// DOS results for the checks that follow.
std::vector<DosResult> expect_as_on_linux(const std::vector<DosCase>& cases);

}  // namespace fx
