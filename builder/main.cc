// TEXGLEAN: builds QUAKETEX.WAD from the textures of the eight maps of the
// first episode. Run without arguments in the game's ID1 directory.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "host.h"
#include "platform.h"
#include "texglean.h"

std::string exe_path;
bool stdout_is_terminal = false;

void fail(int status, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::exit(status);
}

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

}  // namespace

int main(int argc, char** argv) {
  // Before any file is opened: one would otherwise take the place of a closed
  // standard descriptor, and messages would go into it.
  platform::guard_standard_descriptors();
  // A window opened for this run alone would close with the report unread.
  platform::hold_own_console_at_exit();
  // Into a file or a pipe the many texture lines go out in large blocks; a
  // terminal keeps its line buffering.
  static char stdout_buffer[host::STDOUT_BUFFER_SIZE];
  stdout_is_terminal = platform::is_terminal(stdout);
  if (!stdout_is_terminal) std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
  std::fputs(BANNER, stdout);
  if (argc > 1 || !host::exists("PAK0.PAK")) {
    std::fputs(REFUSAL, stdout);
    return EXIT_REFUSED;
  }
  exe_path = host::executable_path(argc > 0 ? argv[0] : nullptr);

  heading("<--- Obtaining BSP Files --->");
  obtain_maps();
  heading("<---- Opening WAD2 File ---->");
  open_wad();
  heading("<---- Getting  Textures ---->");
  harvest_all_maps();
  finish_wad();
  heading("<--- Program  Terminated --->");
  // Messages lost on the way out fail the run once the WAD is complete; the
  // report goes to standard error, as standard output is what failed.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("ERROR: Could not write standard output\n", stderr);
    return EXIT_IO_FAILED;
  }
  return EXIT_DONE;
}
