// The builder's host layer on MS-DOS. DOS itself ignores letter case and
// takes '/' between directory levels, so names are tested and opened as
// they are given.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dos.h"
#include "host.h"
#include "platform.h"

namespace host {

namespace {

constexpr char INTERPRETER_NAME[] = "COMMAND.COM";
constexpr char PROGRAM_EXTENSION[] = ".exe";

// The file the interpreter redirected the unpacker's output into, while it
// may exist because texglean ran the unpacker; empty otherwise.
std::string made_output;

// On Ctrl-C texglean deletes the unpacker's output file, as on its own
// errors; the WAD and ~temp.hdr stay, as they do then, and what it wrote to
// standard output reaches it. The key ends the run only at a DOS call (the
// runtime's keyboard watch holds it until the next one) or as the run ends,
// and the C library empties a stream's buffer before it writes the bytes
// out, so the flush writes each byte at most once.
void clean_up_interrupted() {
  std::fflush(stdout);
  if (!made_output.empty()) remove_file(made_output.c_str());
}

bool is_file(const std::string& path) {
  const int attributes = dos::attributes(path.c_str());
  return attributes >= 0 && (attributes & dos::ATTRIBUTE_DIRECTORY) == 0;
}

// Everything of `path` up to and with its last '\', '/' or ':'.
std::string directory_of(const std::string& path) {
  const std::size_t end = path.find_last_of("\\/:");
  return end == std::string::npos ? "" : path.substr(0, end + 1);
}

// True when `path` names a program that DOS can start: an existing file
// with the extension .COM or .EXE, in any letter case. DOS's EXEC runs any
// other file too, as a .COM image, and a batch file or a pack run so never
// returns.
bool is_program(const std::string& path) {
  const std::size_t level = path.find_last_of("\\/:");
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (level != std::string::npos && dot < level)) return false;
  std::string extension = path.substr(dot);
  for (char& c : extension) c = platform::fold_case(c);
  return (extension == ".com" || extension == ".exe") && is_file(path);
}

// Runs the interpreter with "/c" and the command line; false when it could
// not be started. An interpreter that ended by Ctrl-C or by Abort at a
// critical error did not run the unpacker to its end, and the user asked to
// stop: texglean stops as on its own Ctrl-C. So it does when Ctrl-C or
// Ctrl-Break was typed while the interpreter ran, whichever program's
// handler took it (neither a COMMAND.COM /c nor the unpacker's own handler
// passes it on): the runtime's keyboard watch saw it.
bool run_interpreter(const std::string& interpreter, const std::string& command_line) {
  dos::Termination how = dos::Termination::NORMAL;
  if (dos::run_program(interpreter.c_str(), (" /c " + command_line).c_str(), 0, &how) < 0)
    return false;
  if (how == dos::Termination::CTRL_C || how == dos::Termination::CRITICAL_ERROR)
    dos::end_interrupted();
  return true;
}

// The interpreter to try after the first `skip` that name programs: COMSPEC
// when it names a program, else COMMAND.COM in the current directory, else
// each on the PATH, as DOS looks for it; empty when there is none more.
// The PATH is read where DOS keeps it, a directory at a time: copied, a
// long one would take the heap's room. A directory longer than a DOS path
// holds no interpreter that DOS could start.
std::string interpreter(int skip) {
  const char* comspec = std::getenv("COMSPEC");
  if (comspec && *comspec && is_program(comspec) && skip-- == 0) return comspec;
  if (is_program(INTERPRETER_NAME) && skip-- == 0) return INTERPRETER_NAME;
  dos::FarText path;
  if (!dos::find_variable("PATH", &path)) return "";
  char candidate[dos::TRUE_NAME_SIZE + 1 + sizeof INTERPRETER_NAME];
  std::uint16_t at = 0;
  while (dos::next_part(path, ';', &at, candidate, dos::TRUE_NAME_SIZE)) {
    std::size_t length = std::strlen(candidate);
    if (length == 0) continue;
    if (candidate[length - 1] != '\\' && candidate[length - 1] != '/') candidate[length++] = '\\';
    std::memcpy(candidate + length, INTERPRETER_NAME, sizeof INTERPRETER_NAME);
    if (is_program(candidate) && skip-- == 0) return candidate;
  }
  return "";
}

constexpr std::uint32_t PSP_SIZE = 256;
constexpr std::uint32_t BLOCK_HEADER_SIZE = 16;
// What an interpreter allocates beyond its file, its own environment and
// buffers: FreeCOM 0.82 stops at its prompt with 1.9 KiB less than this.
constexpr std::uint32_t INTERPRETER_RESERVE = 2048;
// The most that a shell tried keeps in memory while the program it runs
// loads, the environment it hands on included: FreeCOM 0.82 without XMS
// keeps all of itself, 79,872 bytes. FreeCOM with XMS keeps 3,264 bytes,
// DOSBox's shell 1,200 and MS-DOS 4.00's COMMAND.COM about 5 KB. No shell
// keeps more than it holds, so the smaller of this and the interpreter's
// own need counts.
constexpr std::uint32_t MOST_KEPT_RESIDENT = 79872;

// The memory DOS must give to run the program in `path`, with its PSP: for
// an .EXE its image and the least memory beyond it that its header asks
// for, and the bytes its file holds after the image, which an interpreter
// such as FreeCOM reads in as its messages; for a .COM its file. 0 when the
// file cannot be read.
std::uint32_t memory_to_run(const std::string& path) {
  const int handle = open(path.c_str(), O_RDONLY);
  if (handle < 0) return 0;
  unsigned char header[12];
  const bool header_read = read(handle, header, sizeof header) == static_cast<int>(sizeof header);
  const long end = lseek(handle, 0, SEEK_END);
  close(handle);
  if (end < 0) return 0;
  const auto file_size = static_cast<std::uint32_t>(end);
  const bool exe = header_read && ((header[0] == 'M' && header[1] == 'Z') ||
                                   (header[0] == 'Z' && header[1] == 'M'));
  if (!exe) return file_size + PSP_SIZE;
  const auto field = [&header](int at) {
    return std::uint32_t{header[at]} | std::uint32_t{header[at + 1]} << 8;
  };
  const std::uint32_t last_page = field(2);
  const std::uint32_t in_pages = field(4) * 512 - (last_page != 0 ? 512 - last_page : 0);
  const std::uint32_t header_size = field(8) * 16;
  const std::uint32_t image = in_pages > header_size ? in_pages - header_size : 0;
  const std::uint32_t after_image = file_size > in_pages ? file_size - in_pages : 0;
  return image + field(10) * 16 + after_image + PSP_SIZE;
}

}  // namespace

void on_interrupt(int status) { dos::on_interrupt(clean_up_interrupted, status); }

void on_out_of_memory(void (*report)()) { dos::on_out_of_memory(report); }

std::string find_path(const std::string& path) {
  return dos::attributes(path.c_str()) >= 0 ? path : "";
}

// DOS 3 and later put the program's full path after the environment, which
// start-up hands on as argv[0].
std::string executable_path(const char* argv0) { return argv0 ? argv0 : ""; }

// DOS runs only programs with an extension: "lumpgrab.exe" counts, in any
// letter case. Names on DOS hold no blanks, so the full path needs no
// quotes.
Program find_unpacker(const std::string& name, const std::string& exe_path) {
  if (is_file(name + PROGRAM_EXTENSION)) return {name, name};
  const std::string dir = directory_of(exe_path);
  const std::string beside = dir + name + PROGRAM_EXTENSION;
  if (dir.empty() || !is_file(beside)) return {};
  return {beside, beside};
}

// An interpreter short of memory may stop at a prompt of its own (FreeCOM
// does when its messages do not fit), and one that cannot create the file
// of its redirection asks Abort, Retry, Ignore, Fail. So texglean checks
// that the largest free block holds the interpreter, and then the unpacker
// beside what the interpreter keeps while it loads, with two copies of the
// environment and what an interpreter allocates besides, and creates the
// output file itself.
std::string prepare_command(const Program& program, const std::string& output) {
  const std::string first = interpreter(0);
  if (!first.empty()) {
    const std::string unpacker =
        is_file(program.file) ? program.file : program.file + PROGRAM_EXTENSION;
    const std::uint32_t interpreter_need = memory_to_run(first);
    const std::uint32_t unpacker_need = memory_to_run(unpacker);
    const std::uint32_t kept =
        interpreter_need < MOST_KEPT_RESIDENT ? interpreter_need : MOST_KEPT_RESIDENT;
    const std::uint32_t while_unpacker_loads = kept + unpacker_need;
    const std::uint32_t need =
        (interpreter_need > while_unpacker_loads ? interpreter_need : while_unpacker_loads) +
        2 * (dos::environment_size() + BLOCK_HEADER_SIZE) + INTERPRETER_RESERVE;
    const std::uint32_t free = dos::largest_free_block();
    if (free < need) {
      char shortage[80];
      std::snprintf(shortage, sizeof shortage,
                    "Not enough memory to run the unpacker: %lu bytes free, %lu needed.",
                    static_cast<unsigned long>(free), static_cast<unsigned long>(need));
      return shortage;
    }
  }
  std::FILE* made = std::fopen(output.c_str(), "wb");
  if (made) made_output = output;
  if (!made || std::fclose(made) != 0)
    return "The unpacker's output file '" + output + "' cannot be created here.";
  return {};
}

const char* run_command(const Program& program, const std::vector<std::string>& arguments,
                        const std::string& output) {
  std::fflush(nullptr);
  made_output = output;
  std::string command_line = program.name;
  for (const std::string& argument : arguments) command_line += " " + argument;
  command_line += " > " + output;
  for (int skip = 0;; ++skip) {
    const std::string next = interpreter(skip);
    if (next.empty() || run_interpreter(next, command_line)) return nullptr;
  }
}

// The error's second line starts after 7 blanks; the words fit the 80
// columns of the screen after them.
constexpr int WORDS_WIDTH = 72;

// A shell writes its message first, so the start of the file is read, into
// a small buffer as the segment has little room: its first line that holds
// more than blanks, blanks around it left out and each byte that would act
// on the terminal shown as '?'.
const char* why_not_extracted(const std::string& output) {
  static char words[WORDS_WIDTH + 1];
  char text[128];
  const int handle = open(output.c_str(), O_RDONLY);
  const int got = handle < 0 ? 0 : read(handle, text, sizeof text);
  if (handle >= 0) close(handle);
  int start = 0;
  while (start < got && (text[start] == ' ' || text[start] == '\r' || text[start] == '\n'))
    ++start;
  int length = 0;
  for (int i = start; i < got && i < start + WORDS_WIDTH && text[i] != '\r' && text[i] != '\n';
       ++i) {
    words[i - start] = platform::printable(text[i]);
    if (text[i] != ' ') length = i - start + 1;
  }
  if (length == 0) return "The unpacker made no map.";
  words[length] = '\0';
  return words;
}

void remove_file(const char* path) {
  if (is_file(path)) std::remove(path);
  if (made_output == path) made_output.clear();
}

}  // namespace host
