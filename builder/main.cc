// TEXGLEAN: builds QUAKETEX.WAD from the textures of the eight maps of the
// first episode. Run without arguments in the game's ID1 directory.
#include <cstdio>
#include <string>

#include "host.h"
#include "platform.h"
#include "texglean.h"

namespace {

const char BANNER[] =
    "\n"
    "+------------------------------------+\n"
    "+                                    +\n"
    "+              Gleanery              +\n"
    "+                                    +\n"
    "+------------------------------------+\n"
    "Quake texture WAD builder, by the Gleanery developers\n";

const char REFUSAL[] = "\nPlease run TEXGLEAN from within your ID1 directory.\n";

void heading(const char* text) { std::printf("\n%s\n", text); }

[[noreturn]] void out_of_memory() { fail(EXIT_IO_FAILED, "ERROR: Out of memory\n"); }

}  // namespace

int main(int argc, char** argv) {
  // On MS-DOS Ctrl-C deletes the unpacker's output file and ends the run
  // with its own status, and running out of memory is reported as every
  // failure is.
  host::on_interrupt(EXIT_INTERRUPTED);
  host::on_out_of_memory(out_of_memory);
  // Before any file is opened: one would otherwise take the place of a closed
  // standard descriptor, and messages would go into it.
  platform::guard_standard_descriptors();
  // A window opened for this run alone would close with the report unread.
  platform::hold_own_console_at_exit();
  // Into a file or a pipe the many texture lines go out in large blocks; a
  // terminal keeps its line buffering.
  static char stdout_buffer[host::STDOUT_BUFFER_SIZE];
  const bool stdout_is_terminal = platform::is_terminal(stdout);
  if (!stdout_is_terminal) std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
  std::fputs(BANNER, stdout);
  if (argc > 1 || !host::exists("PAK0.PAK")) {
    std::fputs(REFUSAL, stdout);
    return EXIT_REFUSED;
  }
  const std::string exe_path = host::executable_path(argc > 0 ? argv[0] : nullptr);

  heading("<--- Obtaining BSP Files --->");
  obtain_maps(exe_path);
  heading("<---- Opening WAD2 File ---->");
  WadWriter wad = open_wad(exe_path);
  heading("<---- Getting  Textures ---->");
  harvest_all_maps(&wad, stdout_is_terminal);
  finish_wad(&wad);
  heading("<--- Program  Terminated --->");
  // Messages lost on the way out fail the run once the WAD is complete; the
  // report goes to standard error, as standard output is what failed.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("ERROR: Could not write standard output\n", stderr);
    return EXIT_IO_FAILED;
  }
  return EXIT_DONE;
}
