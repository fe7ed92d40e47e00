// Running the MS-DOS programs on a real DOS kernel and shell: FreeDOS booted
// from its floppy in qemu-system-i386, many cases to one boot, beside the
// same cases run by the Linux programs, which are the reference.
#pragma once

#include <string>
#include <vector>

#include "dosbox.h"

namespace fx {

// A key typed on the guest's keyboard, from qemu's monitor.
enum class Key { NONE, CTRL_C, CTRL_BREAK };

struct FreedosCase {
  // What runs: its files, program, arguments, where TEXGLEAN.EXE stands,
  // the unpacker in its directory, COMSPEC, a closed handle or a padded
  // environment.
  DosRun dos;
  // RUN.EXE holds DOS memory while the program runs, so that about this
  // many KB are left free for it; 0: all that FreeDOS leaves.
  unsigned free_kb = 0;
  // The case's directory is on drive B:, a floppy disk that qemu keeps
  // read-only, so that every write raises a real critical error.
  bool write_protected = false;
  // A key typed on an event of the run, never at a time: once DOS's vector
  // of INT 23h points at the Ctrl-C handler of the program `key_in` (the
  // case's own program when empty, or one that it runs: "lumpgrab"), or,
  // where `key_on_output` is set, once the case's standard output has
  // shown that text. Standard output then goes to the serial port (AUX),
  // a device that is not the console, and `out` is what came there.
  Key key = Key::NONE;
  std::string key_in = "";
  std::string key_on_output = "";
};

struct FreedosResult {
  DosResult result;  // its status from the shell's IF ERRORLEVEL
  // The text screen at the end of the boot, a line per row (the same for
  // every case of a boot).
  std::string screen;
};

// Why the FreeDOS tests cannot run here (no boot floppy, no
// qemu-system-i386 on the PATH); empty when they can.
std::string freedos_missing();

// True under CI (CI=true), where a test that cannot run fails rather than
// skips.
bool in_ci();

// Whether FreeDOS boots with HIMEM (XMS, DOS=HIGH) or without.
enum class Memory { HIGH, LOW };

// How FreeDOS boots.
struct BootOptions {
  // The DOS version ("MAJOR.MINOR") that the kernel reports for the whole
  // boot (CONFIG.SYS's VERSION=). RUN.EXE needs DOS 3, so then each case
  // runs straight from the batch, its standard error captured from the
  // serial port (CTTY AUX), and only `files`, `program`, `args` and
  // `texglean_at` count; the screen is not saved. Empty: the kernel's own.
  std::string dos_version = "";
  // qemu's keyboard controller hands the guest one byte of a key's scan
  // codes at a time, each once the one before was read (i8042's
  // kbd-throttle), rather than as fast as the guest reads port 60h.
  bool keyboard_throttled = false;
  // With `Memory::LOW` CONFIG.SYS loads no HIMEM and has no DOS=HIGH: the
  // kernel and FreeCOM stay in conventional memory, and FreeCOM keeps all
  // of itself there while it runs a program.
  Memory memory = Memory::HIGH;
};

// Boots FreeDOS once and runs every case in turn, each in a fresh directory
// of its own, the programs on drive C:, a FAT16 hard disk; returns their
// results in order. Standard output goes through the shell's `>`, standard
// error through RUN.EXE. A boot that does not end within the time limit
// fails the test, and qemu is ended; so does a host tool that fails, a case
// that ends before its key was typed (at once), and a prompt that a case
// left on the screen (answered No, so that the batch goes on).
std::vector<FreedosResult> run_in_freedos(const std::vector<FreedosCase>& cases,
                                          const BootOptions& options = {});

// The same case run by the Linux program, as for DOSBox.
DosResult run_on_linux(const FreedosCase& c);

// Runs the cases in one boot and expects each to give what its Linux run
// gives; returns the FreeDOS results for the checks that follow.
std::vector<FreedosResult> expect_as_on_linux(const std::vector<FreedosCase>& cases);

}  // namespace fx
