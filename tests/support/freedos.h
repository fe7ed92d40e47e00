// Running the MS-DOS programs on a real DOS kernel and shell: FreeDOS booted
// from its floppy in qemu-system-i386, many cases to one boot, beside the
// same cases run by the Linux programs, which are the reference.
#pragma once

#include <string>
#include <vector>

#include "dosbox.h"

namespace fx {

struct FreedosCase {
  // What runs, as in DOSBox: its files, program, arguments, where
  // TEXGLEAN.EXE stands, the unpacker in its directory, COMSPEC, a closed
  // handle or a padded environment. `dos_event`, `console_output`,
  // `interpreter_here` and `on_floppy` are DOSBox's own and not used here.
  DosCase dos;
  // RUN.EXE holds DOS memory while the program runs, so that about this
  // many KB are left free for it; 0: all that FreeDOS leaves.
  unsigned free_kb = 0;
  // The case's directory is on drive B:, a floppy disk that qemu keeps
  // read-only, so that every write raises a real critical error.
  bool write_protected = false;
  // Ctrl-C is typed on the keyboard (from qemu's monitor) this many
  // milliseconds after the program `ctrl_c_in` has started, as DOS's vector
  // of INT 23h pointing at its handler shows: the case's own program, or
  // where set the one it runs ("lumpgrab"); -1: never.
  int ctrl_c_after_ms = -1;
  std::string ctrl_c_in = "";
};

struct FreedosResult {
  DosResult result;  // its status from the shell's IF ERRORLEVEL
  // The text screen at the end of the boot, a line per row (the same for
  // every case of a boot).
  std::string screen;
};

// The floppy that FreeDOS boots from, outside the repository; tests skip
// where it is missing.
bool have_freedos();

// Boots FreeDOS once and runs every case in turn, each in a fresh directory
// of its own, the programs on drive C:, a FAT16 hard disk; returns their
// results in order. Standard output goes through the shell's `>`, standard
// error through RUN.EXE. A boot that does not end within the time limit
// fails the test, and qemu is ended.
// With `dos_version` ("MAJOR.MINOR") the kernel reports that version for
// the whole boot (CONFIG.SYS's VERSION=). RUN.EXE needs DOS 3, so then each
// case runs straight from the batch, its standard error captured from the
// serial port (CTTY AUX), and only `files`, `program`, `args` and
// `texglean_at` count; the screen is not saved.
// With `Memory::LOW` CONFIG.SYS loads no HIMEM and has no DOS=HIGH: the
// kernel and FreeCOM stay in conventional memory, and FreeCOM keeps all of
// itself there while it runs a program.
enum class Memory { HIGH, LOW };
std::vector<FreedosResult> run_in_freedos(const std::vector<FreedosCase>& cases,
                                          const std::string& dos_version = "",
                                          Memory memory = Memory::HIGH);

// The same case run by the Linux program, as for DOSBox.
DosResult run_on_linux(const FreedosCase& c);

// Runs the cases in one boot and expects each to give what its Linux run
// gives; returns the FreeDOS results for the checks that follow.
std::vector<FreedosResult> expect_as_on_linux(const std::vector<FreedosCase>& cases);

}  // namespace fx
