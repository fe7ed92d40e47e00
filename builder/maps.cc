#include <cstdio>
#include <string>

#include "host.h"
#include "texglean.h"

namespace {

constexpr char PACK_NAME[] = "PAK0.PAK";
constexpr char UNPACKER_NAME[] = "lumpgrab";
constexpr char UNPACKER_OUTPUT[] = "NULL";

}  // namespace

void obtain_maps(const std::string& exe_path) {
  for (int n = 1; n <= 8; ++n) {
    char path[32];
    std::snprintf(path, sizeof path, "maps/e1m%i.bsp", n);
    std::printf("E1M%i ", n);
    if (host::exists(path)) continue;
    // The unpacker in the current directory, else the one installed beside
    // this program.
    const host::Program unpacker = host::find_unpacker(UNPACKER_NAME, exe_path);
    if (unpacker.name.empty())
      fail(EXIT_NO_UNPACKER,
           "ERROR: This program requires LUMPGRAB.EXE if your maps are not\n"
           "       already unpacked.\n");

    // The pack's name as it stands on disk, so that an unpacker on a
    // case-sensitive file system finds it.
    std::string pack = host::find_path(PACK_NAME);
    if (pack.empty()) pack = PACK_NAME;
    // Why the unpacker cannot run here; empty when it can.
    const std::string cannot_run = host::prepare_command(unpacker, UNPACKER_OUTPUT);
    // Why it did not run, for the message below; null when it ran.
    const char* not_run = cannot_run.empty()
                              ? host::run_command(unpacker, {pack, "-e", path}, UNPACKER_OUTPUT)
                              : cannot_run.c_str();

    if (!host::exists(path)) {
      // Read before NULL is deleted.
      const char* why = not_run ? not_run : host::why_not_extracted(UNPACKER_OUTPUT);
      host::remove_file(UNPACKER_OUTPUT);
      // The reason, when there is one, stands on a line of its own below.
      fail(EXIT_MAP_NOT_EXTRACTED,
           "\nERROR: '%s' does not exist and cannot be extracted from '%s'.%s%s\n", path, PACK_NAME,
           why ? "\n       " : "", why ? why : "");
    }
  }
  std::printf("\n");
  host::remove_file(UNPACKER_OUTPUT);
}
