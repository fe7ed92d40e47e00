// The builder's host layer on MS-DOS. DOS itself ignores letter case and
// takes '/' between directory levels, so names are tested and opened as
// they are given.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dos.h"
#include "host.h"
#include "platform.h"
#include "texglean.h"

namespace host {

namespace {

constexpr char INTERPRETER_NAME[] = "COMMAND.COM";
constexpr char PROGRAM_EXTENSION[] = ".exe";

// The file the interpreter redirected the unpacker's output into, while it
// may exist because texglean ran the unpacker; empty otherwise.
std::string made_output;

// On Ctrl-C texglean deletes the unpacker's output file, as on its own
// errors; the WAD and ~temp.hdr stay, as they do then.
void remove_made_output() {
  if (!made_output.empty()) remove_file(made_output.c_str());
}

// Out of memory is reported as texglean reports every failure.
void report_out_of_memory() { fail(EXIT_IO_FAILED, "ERROR: Out of memory\n"); }

const bool registered = (dos::on_interrupt(remove_made_output, EXIT_INTERRUPTED),
                         dos::on_out_of_memory(report_out_of_memory), true);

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

// Runs the interpreter with "/c" and the command line; false when it is no
// program or could not be started. An interpreter that ended by Ctrl-C or by
// Abort at a critical error did not run the unpacker to its end, and the
// user asked to stop: texglean stops as on its own Ctrl-C.
bool run_interpreter(const std::string& interpreter, const std::string& command_line) {
  if (!is_program(interpreter)) return false;
  dos::Termination how = dos::Termination::NORMAL;
  if (dos::run_program(interpreter.c_str(), (" /c " + command_line).c_str(), 0, &how) < 0)
    return false;
  if (how == dos::Termination::CTRL_C || how == dos::Termination::CRITICAL_ERROR)
    dos::end_interrupted();
  return true;
}

}  // namespace

std::string find_path(const std::string& path) {
  return dos::attributes(path.c_str()) >= 0 ? path : "";
}

// DOS 3 and later put the program's full path after the environment, which
// start-up hands on as argv[0].
std::string executable_path(const char* argv0) { return argv0 ? argv0 : ""; }

bool seek_to(std::FILE* stream, std::int64_t position) {
  return position >= 0 && position <= 0x7FFFFFFF &&
         std::fseek(stream, static_cast<long>(position), SEEK_SET) == 0;
}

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

// The interpreter is COMSPEC when it names a program, else COMMAND.COM in
// the current directory, else the first on the PATH, as DOS looks for it.
void run_command(const Program& program, const std::vector<std::string>& arguments,
                 const std::string& output) {
  std::fflush(nullptr);
  made_output = output;
  std::string command_line = program.name;
  for (const std::string& argument : arguments) command_line += " " + argument;
  command_line += " > " + output;
  const char* comspec = std::getenv("COMSPEC");
  if (comspec && *comspec && run_interpreter(comspec, command_line)) return;
  if (run_interpreter(INTERPRETER_NAME, command_line)) return;
  const char* path = std::getenv("PATH");
  const std::string directories = path ? path : "";
  std::size_t start = 0;
  while (start <= directories.size()) {
    std::size_t end = directories.find(';', start);
    if (end == std::string::npos) end = directories.size();
    std::string directory = directories.substr(start, end - start);
    start = end + 1;
    if (directory.empty()) continue;
    if (directory.back() != '\\' && directory.back() != '/') directory += '\\';
    if (run_interpreter(directory + INTERPRETER_NAME, command_line)) return;
  }
}

void remove_file(const char* path) {
  if (is_file(path)) std::remove(path);
  if (made_output == path) made_output.clear();
}

}  // namespace host
