// PAKPEEL's driver: the command line, the archive check and the dispatch to
// the listing or the extraction, plus the usage text.
#include <cstdint>
#include <cstdio>

#include "host.h"
#include "pack.h"
#include "pakpeel.h"
#include "platform.h"
#include "report.h"

namespace {

constexpr int EXIT_STATUS_SUCCESS = 0;

// Mode of a command line without an option argument.
constexpr char DEFAULT_MODE_LETTER = 'l';

// Writes the usage text to standard output.
void print_usage() {
  const int written = std::fputs(
      "  Quake .PAK file extractor.\n"
      "\n"
      "  Usage: PAKPEEL [options] PACKFILE\n"
      "  Available options:\n"
      "    -l[v]      List contents of packfile (v: Verbose).\n"
      "    -x<file>   Extract specified file from packfile.\n"
      "\n"
      "  Written by the Gleanery developers.\n"
      "\n",
      stdout);
  if (written == EOF) report_error(ERROR_CANNOT_WRITE_OUTPUT, "");
}

}  // namespace

int main(int argc, char* argv[]) {
  // On MS-DOS Ctrl-C ends the run with status 1, as a failure does.
  host::on_interrupt(EXIT_STATUS_ERROR);
  // Before any file is opened, so that none takes a standard descriptor.
  platform::guard_standard_descriptors();
  // A window opened for this run alone would close with the report unread.
  platform::hold_own_console_at_exit();
  // A listing goes out in large blocks of its own (list.cc), straight to a
  // file or pipe without a second copy in the stream's buffer; a terminal
  // keeps its line buffering, and is shown names it can display safely.
  const bool for_terminal = platform::is_terminal(stdout);
  if (!for_terminal) std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (std::fputs("PAKPEEL 1.01.\n", stdout) == EOF) report_error(ERROR_CANNOT_WRITE_OUTPUT, "");

  // Either "-<mode><text> PACKFILE" or "PACKFILE" alone.
  char mode_letter = DEFAULT_MODE_LETTER;
  const char* option_text = "";
  const char* archive_path = nullptr;
  if (argc > 1 && argv[1][0] == '-') {
    if (argc != 3) {
      print_usage();
      finish_output();
      return EXIT_STATUS_SUCCESS;
    }
    const char* option = argv[1];
    mode_letter = option[1];
    option_text = mode_letter == '\0' ? option + 1 : option + 2;
    archive_path = argv[2];
  } else {
    if (argc != 2) {
      print_usage();
      finish_output();
      return EXIT_STATUS_SUCCESS;
    }
    archive_path = argv[1];
  }

  static char archive_buffer[host::ARCHIVE_BUFFER_SIZE];
  std::FILE* archive = std::fopen(archive_path, "rb");
  if (!archive) report_error(ERROR_CANNOT_OPEN, archive_path);
  std::setvbuf(archive, archive_buffer, _IOFBF, sizeof archive_buffer);
  // Taken once, now: the directory walk ends here even if the file grows.
  const std::int64_t archive_size = platform::file_size(archive);
  // Told by what the descriptor is, before anything has been read.
  const bool seekable = host::can_seek(archive);

  unsigned char header_bytes[PACK_HEADER_SIZE];
  if (std::fread(header_bytes, 1, PACK_HEADER_SIZE, archive) < PACK_HEADER_SIZE)
    report_error(std::ferror(archive) ? ERROR_CANNOT_READ : ERROR_NOT_PACKFILE, archive_path);
  const PackHeader header = decode_pack_header(header_bytes);
  if (!has_pack_magic(header)) report_error(ERROR_NOT_PACKFILE, archive_path);

  static unsigned char batch[host::DIRECTORY_BATCH * PACK_ENTRY_SIZE];
  static DirectoryWalk walk;
  walk.batch = batch;
  walk.batch_capacity = host::DIRECTORY_BATCH;
  const Archive pack{archive_path, archive, header.directory_offset, archive_size, seekable, &walk};
  switch (mode_letter) {
    case 'l': list_directory(pack, option_text, for_terminal); break;
    case 'x': extract_member(pack, option_text, for_terminal); break;
    default:
      // The archive stays open; the end of the process closes it.
      print_usage();
      finish_output();
      return EXIT_STATUS_SUCCESS;
  }

  std::fclose(archive);
  finish_output();
  return EXIT_STATUS_SUCCESS;
}
