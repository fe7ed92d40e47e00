// The listing: one line per directory entry, in directory order.
#include "pack.h"
#include "pakpeel.h"

void list_directory(std::FILE* archive, std::int32_t directory_offset, const char* option_text) {
  const bool verbose = option_text[0] == 'v';
  if (!start_directory_walk(archive, directory_offset)) return;
  PackDirEntry entry;
  while (read_next_entry(archive, &entry)) {
    if (verbose) {
      // The position as the 8 hex digits of its 32-bit pattern, negative or not.
      std::printf("  %9ld 0x%08lX %s\n", static_cast<long>(entry.size),
                  static_cast<unsigned long>(static_cast<std::uint32_t>(entry.position)),
                  entry.name);
    } else {
      std::printf("  %s\n", entry.name);
    }
  }
}
