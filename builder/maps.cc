#include <cstdio>
#include <cstdlib>
#include <string>

#include "host.h"
#include "texglean.h"

namespace {

constexpr char PACK_NAME[] = "PAK0.PAK";
constexpr char UNPACKER_NAME[] = "lumpgrab";
constexpr char UNPACKER_OUTPUT[] = "NULL";

}  // namespace

void obtain_maps() {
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
    const std::string unready = host::prepare_command(unpacker, UNPACKER_OUTPUT);
    if (unready.empty()) host::run_command(unpacker, {pack, "-e", path}, UNPACKER_OUTPUT);

    if (!host::exists(path)) {
      // Read before NULL is deleted.
      const std::string why = unready.empty() ? host::why_not_extracted(UNPACKER_OUTPUT) : unready;
      std::printf("\nERROR: '%s' does not exist and cannot be extracted from '%s'.\n", path,
                  PACK_NAME);
      if (!why.empty()) std::printf("       %s\n", why.c_str());
      host::remove_file(UNPACKER_OUTPUT);
      std::exit(EXIT_MAP_NOT_EXTRACTED);
    }
  }
  std::printf("\n");
  host::remove_file(UNPACKER_OUTPUT);
}
