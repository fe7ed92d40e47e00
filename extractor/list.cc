// The listing: one line per directory entry, in directory order.
#include <cstring>

#include "host.h"
#include "pack.h"
#include "pakpeel.h"
#include "report.h"

namespace {

// Longest line: two spaces, an int32 in at least 9 columns (at most 11),
// " 0x", 8 hex digits, a space, the name, the newline.
constexpr std::size_t LINE_MAX_SIZE = 2 + 11 + 3 + 8 + 1 + PACK_NAME_SIZE + 1;

// Lines are put together by hand and written a block at a time: printf's
// work on its format string would cost more than all the rest of a listing.
struct Lines {
  char text[host::LISTING_BLOCK_SIZE];
  std::size_t length = 0;

  // Where the next line goes, with room for the longest line after it.
  char* next_line() {
    if (length + LINE_MAX_SIZE > sizeof text) flush();
    return text + length;
  }
  void flush() {
    write_output(text, length);
    length = 0;
  }
};

char* put_name_line_end(const PackDirEntry& entry, bool for_terminal, char* out) {
  char* const end = put_name(entry.name, entry.name_length, for_terminal, out);
  *end = '\n';
  return end + 1;
}

// "  %s\n" with the name.
void add_plain_line(const PackDirEntry& entry, bool for_terminal, Lines* lines) {
  char* const line = lines->next_line();
  line[0] = line[1] = ' ';
  char* const end = put_name_line_end(entry, for_terminal, line + 2);
  lines->length += static_cast<std::size_t>(end - line);
}

// "  %9ld 0x%08lX %s\n" with the size, the position and the name.
void add_verbose_line(const PackDirEntry& entry, bool for_terminal, Lines* lines) {
  char digits[11];
  char* first = digits + sizeof digits;
  const bool negative = entry.size < 0;
  std::uint32_t magnitude = static_cast<std::uint32_t>(entry.size);
  if (negative) magnitude = 0u - magnitude;
  do {
    *--first = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) *--first = '-';
  const auto width = static_cast<std::size_t>(digits + sizeof digits - first);

  char* const line = lines->next_line();
  char* out = line;
  const std::size_t padding = width < 9 ? 9 - width : 0;
  std::memset(out, ' ', 2 + padding);
  out += 2 + padding;
  std::memcpy(out, first, width);
  out += width;
  // The position as the 8 hex digits of its 32-bit pattern, negative or not.
  std::memcpy(out, " 0x", 3);
  out += 3;
  const auto bits = static_cast<std::uint32_t>(entry.position);
  for (int shift = 28; shift >= 0; shift -= 4) *out++ = "0123456789ABCDEF"[(bits >> shift) & 0xF];
  *out++ = ' ';
  lines->length += static_cast<std::size_t>(put_name_line_end(entry, for_terminal, out) - line);
}

}  // namespace

void list_directory(const Archive& archive, const char* option_text, bool for_terminal) {
  const bool verbose = option_text[0] == 'v';
  DirectoryWalk& walk = *archive.walk;
  static Lines lines;
  PackDirEntry entry;
  if (start_directory_walk(&walk, archive.stream, archive.seekable, archive.directory_offset,
                           archive.size_at_open))
    while (read_next_entry(&walk, &entry)) {
      if (verbose) {
        add_verbose_line(entry, for_terminal, &lines);
      } else {
        add_plain_line(entry, for_terminal, &lines);
      }
    }
  lines.flush();
  // The lines of the entries read stand; the status says the rest is missing.
  if (walk.read_failed) report_error(ERROR_CANNOT_READ, archive.path);
}
