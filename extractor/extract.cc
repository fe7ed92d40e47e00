// The extraction: finds one member by name and copies it into the current
// directory under its base name.
#include <cstring>

#include "host.h"
#include "pack.h"
#include "pakpeel.h"

namespace {

constexpr std::size_t COPY_BLOCK_SIZE = 512;

// Creates or empties the output file, refusing names that cannot be a file
// here and the archive itself, which would be emptied before it is read.
std::FILE* open_output_file(std::FILE* archive, const char* output_name) {
  const bool names_a_file = output_name[0] != '\0' && std::strcmp(output_name, ".") != 0 &&
                            std::strcmp(output_name, "..") != 0;
  if (!names_a_file || host::is_same_file(archive, output_name))
    report_error(ERROR_CANNOT_OPEN, output_name);

  std::FILE* output = std::fopen(output_name, "wb");
  if (!output) report_error(ERROR_CANNOT_OPEN, output_name);
  static char output_buffer[STREAM_BUFFER_SIZE];
  std::setvbuf(output, output_buffer, _IOFBF, sizeof output_buffer);
  return output;
}

void write_bytes(const unsigned char* bytes, std::size_t count, std::FILE* output,
                 const char* output_name) {
  if (std::fwrite(bytes, 1, count, output) != count) report_error(ERROR_CANNOT_WRITE, output_name);
}

}  // namespace

void extract_member(std::FILE* archive, std::int32_t directory_offset,
                    const char* requested_name) {
  if (requested_name[0] == '\0') report_error(ERROR_NO_FILENAME, "");

  static DirectoryWalk walk;
  PackDirEntry entry{};
  bool found = false;
  if (start_directory_walk(&walk, archive, directory_offset))
    while (!found && read_next_entry(&walk, &entry)) found = entry_matches(entry, requested_name);
  if (!found) report_error(ERROR_NO_SUCH_MEMBER, requested_name);

  // Such a member cannot be read from the archive: fail before any file is
  // created or emptied.
  if (entry.size < 0 || entry.position < 0) report_error(ERROR_UNEXPECTED_EOF, "");

  const char* output_name = base_name(entry.name);
  std::FILE* output = open_output_file(archive, output_name);
  std::fseek(archive, entry.position, SEEK_SET);

  // Whole blocks first. A short read ends the process before its block is
  // written, so the file keeps only the blocks read in full; the stream
  // buffer holding them is written out as the process ends.
  unsigned char block[COPY_BLOCK_SIZE];
  std::int32_t remaining = entry.size;
  while (remaining >= static_cast<std::int32_t>(COPY_BLOCK_SIZE)) {
    const std::size_t delivered = std::fread(block, 1, COPY_BLOCK_SIZE, archive);
    remaining -= static_cast<std::int32_t>(COPY_BLOCK_SIZE);
    if (delivered < COPY_BLOCK_SIZE) report_error(ERROR_UNEXPECTED_EOF, "");
    write_bytes(block, COPY_BLOCK_SIZE, output, output_name);
  }
  const auto tail = static_cast<std::size_t>(remaining);
  if (std::fread(block, 1, tail, archive) < tail) report_error(ERROR_UNEXPECTED_EOF, "");
  write_bytes(block, tail, output, output_name);

  // What is still buffered goes out now: a full disk may show only here. The
  // flush is checked on its own, as not every C runtime's fclose reports it.
  const bool flushed = std::fflush(output) == 0;
  if (std::fclose(output) != 0 || !flushed) report_error(ERROR_CANNOT_WRITE, output_name);
  std::printf("File '%s' extracted to '%s'\n", entry.name, output_name);
}
