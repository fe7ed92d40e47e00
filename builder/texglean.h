// Program-wide declarations of the texture WAD builder.
#pragma once

#include <string>

#include "wad_writer.h"

// Exit statuses; every failure has its own.
enum ExitStatus {
  EXIT_DONE = 0,
  EXIT_MAP_NOT_EXTRACTED = 1,
  EXIT_MAP_NOT_OPENED = 2,
  EXIT_REFUSED = 3,
  EXIT_NO_UNPACKER = 4,
  EXIT_WAD_NOT_CREATED = 5,
  EXIT_TEMP_OR_EXE = 6,
  EXIT_MAP_DAMAGED = 7,
  EXIT_IO_FAILED = 8,
  // MS-DOS only: the user stopped the run (Ctrl-C, or the interpreter that
  // ran the unpacker ended by Ctrl-C or by Abort); the WAD is not complete.
  EXIT_INTERRUPTED = 9,
};

// How every failure ends the run (fail.cc): prints the formatted message on
// standard output and ends the process with `status`.
[[noreturn]] void fail(int status, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// The phases, in the order in which main runs them. `exe_path` is the
// running executable's path: the unpacker may be installed beside it, and
// the palette is read from its last bytes. The WAD's writer (wad_writer.h)
// comes into being in open_wad and ends in finish_wad. Texture lines are
// shown for a terminal when `stdout_is_terminal`.
void obtain_maps(const std::string& exe_path);
WadWriter open_wad(const std::string& exe_path);
void harvest_all_maps(WadWriter* wad, bool stdout_is_terminal);
void finish_wad(WadWriter* wad);
