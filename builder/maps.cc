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
    // Why the unpacker cannot run here, or why no interpreter could run it;
    // empty when it ran.
    std::string cannot_run = host::prepare_command(unpacker, UNPACKER_OUTPUT);
    if (cannot_run.empty())
      cannot_run = host::run_command(unpacker, {pack, "-e", path}, UNPACKER_OUTPUT);

    if (!host::exists(path)) {
      // Read before NULL is deleted.
      const std::string why =
          cannot_run.empty() ? host::why_not_extracted(UNPACKER_OUTPUT) : cannot_run;
      host::remove_file(UNPACKER_OUTPUT);
      // The reason, when there is one, stands on a line of its own below.
      fail(EXIT_MAP_NOT_EXTRACTED,
           "\nERROR: '%s' does not exist and cannot be extracted from '%s'.%s%s\n", path,
           PACK_NAME, why.empty() ? "" : "\n       ", why.c_str());
    }
  }
  std::printf("\n");
  host::remove_file(UNPACKER_OUTPUT);
}
