// The extraction: finds one member by name and copies it into the current
// directory under its base name.
#include <cstring>

#include "host.h"
#include "platform.h"
#include "pack.h"
#include "pakpeel.h"
#include "report.h"

namespace {

// The member is copied in blocks of 512 bytes, read as many at a time as
// the memory budget in host.h gives.
constexpr std::size_t COPY_BLOCK_SIZE = 512;
constexpr std::size_t BLOCKS_PER_READ = host::COPY_BLOCKS_PER_READ;

// Creates or empties the output file, refusing names that cannot be a file
// here (a device name among them: its bytes would go to the device), names
// that would reach a file of another name (a short name on Windows, one
// that DOS cuts to 8.3), and the archive itself, which would be emptied
// before it is read.
std::FILE* open_output_file(std::FILE* archive, const char* output_name) {
  const bool names_a_file = output_name[0] != '\0' && std::strcmp(output_name, ".") != 0 &&
                            std::strcmp(output_name, "..") != 0 &&
                            !platform::is_device_name(output_name) &&
                            !platform::is_alias(output_name);
  if (!names_a_file || platform::is_same_file(archive, output_name))
    report_error(ERROR_CANNOT_OPEN, output_name);

  std::FILE* output = std::fopen(output_name, "wb");
  if (!output) report_error(ERROR_CANNOT_OPEN, output_name);
  // A name that a DOS driver took for its device opened that device, not a
  // file: refused as the fixed device names are.
  if (platform::is_device(output)) {
    std::fclose(output);
    report_error(ERROR_CANNOT_OPEN, output_name);
  }
  // Unbuffered: every write is a whole read of blocks or the last part
  // block, which a buffer would only copy once more.
  std::setvbuf(output, nullptr, _IONBF, 0);
  return output;
}

void write_bytes(const unsigned char* bytes, std::size_t count, std::FILE* output,
                 const char* output_name) {
  if (std::fwrite(bytes, 1, count, output) != count) report_error(ERROR_CANNOT_WRITE, output_name);
}

}  // namespace

void extract_member(const Archive& pack, const char* requested_name, bool for_terminal) {
  if (requested_name[0] == '\0') report_error(ERROR_NO_FILENAME, "");

  std::FILE* const archive = pack.stream;
  DirectoryWalk& walk = *pack.walk;
  PackDirEntry entry{};
  bool found = false;
  if (start_directory_walk(&walk, archive, pack.seekable, pack.directory_offset, pack.size_at_open))
    while (!found && read_next_entry(&walk, &entry)) found = entry_matches(entry, requested_name);
  // A directory that could not be read to its end may hold the member.
  if (walk.read_failed) report_error(ERROR_CANNOT_READ, pack.path);
  if (!found) report_error(ERROR_NO_SUCH_MEMBER, requested_name);

  // Such a member cannot be read from the archive: fail before any file is
  // created or emptied.
  if (entry.size < 0 || entry.position < 0) report_error(ERROR_UNEXPECTED_EOF, "");

  // An archive that cannot seek (a pipe) has only what lies after the
  // directory entries already read: a member before them is refused before
  // any file is created or emptied. So is a member that a failed seek could
  // not reach, whose bytes cannot be read, and one that reading on to it
  // failed to reach.
  switch (move_to(archive, pack.seekable, walk.position, entry.position)) {
    case MOVED: break;
    case ALREADY_READ: report_error(ERROR_CANNOT_OPEN, pack.path);
    case SEEK_FAILED: report_error(ERROR_UNEXPECTED_EOF, "");
    case READ_FAILED: report_error(ERROR_CANNOT_READ, pack.path);
  }
  const char* output_name = base_name(entry.name);
  std::FILE* output = open_output_file(archive, output_name);

  // Whole blocks first, many to a read: fread counts the blocks it delivered
  // in full, and only those are written, so a short read leaves the file
  // holding the blocks read in full and ends the process. Where the C
  // library reads this much straight into the caller's memory, the bytes
  // are not copied twice; newlib built for size (DOS) copies them through
  // the archive's stream buffer.
  static unsigned char blocks[BLOCKS_PER_READ * COPY_BLOCK_SIZE];
  std::int32_t whole_blocks = entry.size / static_cast<std::int32_t>(COPY_BLOCK_SIZE);
  while (whole_blocks > 0) {
    const std::size_t wanted = whole_blocks < static_cast<std::int32_t>(BLOCKS_PER_READ)
                                   ? static_cast<std::size_t>(whole_blocks)
                                   : BLOCKS_PER_READ;
    const std::size_t delivered = std::fread(blocks, COPY_BLOCK_SIZE, wanted, archive);
    write_bytes(blocks, delivered * COPY_BLOCK_SIZE, output, output_name);
    if (delivered < wanted) report_error(ERROR_UNEXPECTED_EOF, "");
    whole_blocks -= static_cast<std::int32_t>(wanted);
  }
  unsigned char block[COPY_BLOCK_SIZE];
  const auto remaining = static_cast<std::size_t>(entry.size) % COPY_BLOCK_SIZE;
  if (std::fread(block, 1, remaining, archive) < remaining) report_error(ERROR_UNEXPECTED_EOF, "");
  write_bytes(block, remaining, output, output_name);

  // Nothing is buffered, but some file systems report a failed write only
  // when the file is closed.
  if (std::fclose(output) != 0) report_error(ERROR_CANNOT_WRITE, output_name);

  char shown_name[PACK_NAME_SIZE + 1];
  char shown_output_name[PACK_NAME_SIZE + 1];
  *put_name(entry.name, entry.name_length, for_terminal, shown_name) = '\0';
  *put_name(output_name, std::strlen(output_name), for_terminal, shown_output_name) = '\0';
  if (std::printf("File '%s' extracted to '%s'\n", shown_name, shown_output_name) < 0)
    report_error(ERROR_CANNOT_WRITE_OUTPUT, "");
}
