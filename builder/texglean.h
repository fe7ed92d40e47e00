// Program-wide declarations of the texture WAD builder.
#pragma once

#include <cstddef>
#include <string>

#include "host.h"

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

// Path of the running executable; the palette is read from its last bytes.
extern std::string exe_path;

// Whether standard output is a terminal, as it was at the start.
extern bool stdout_is_terminal;

// Prints the formatted message on standard output and ends the process.
[[noreturn]] void fail(int status, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// The phases, in the order in which main runs them.
void obtain_maps();
void open_wad();
void harvest_all_maps();
void finish_wad();
