// RUN: the tests' way to run a DOS program. COMMAND.COM cannot send handle
// 2 anywhere but the console, nor tell the exact status, so
//
//   RUN [/R | /C] [/0 | /1 | /2] BASE PROGRAM.EXE [ARGUMENTS...]
//
// runs PROGRAM.EXE with the arguments, its handle 1 in the file BASE.OUT and
// its handle 2 in BASE.ERR, and writes the status it returned, in decimal,
// to BASE.ST (-1 when it could not be started). With /R, BASE.OUT stays
// empty and handle 1 is open on it for reading only, so that every write
// to standard output fails. With /C, handle 1 stays the console: the screen
// is cleared first, and BASE.OUT gets what it shows afterwards, a line per
// row up to the last that holds text, with trailing blanks cut. With /0, /1
// or /2, PROGRAM.EXE starts with that handle closed (BASE.OUT or BASE.ERR
// then stays empty).
#include <cstdio>
#include <string>

#include "dos.h"

namespace {

int create(const std::string& path) {
  dos::Registers registers;
  registers.ax = 0x3C00;
  registers.dx = dos::offset_of(path.c_str());
  return dos::int21(&registers) ? registers.ax : -1;
}

int open_for_reading(const std::string& path) {
  dos::Registers registers;
  registers.ax = 0x3D00;
  registers.dx = dos::offset_of(path.c_str());
  return dos::int21(&registers) ? registers.ax : -1;
}

int duplicate(int handle) {
  dos::Registers registers;
  registers.ax = 0x4500;
  registers.bx = static_cast<std::uint16_t>(handle);
  return dos::int21(&registers) ? registers.ax : -1;
}

void force_duplicate(int from, int onto) {
  dos::Registers registers;
  registers.ax = 0x4600;
  registers.bx = static_cast<std::uint16_t>(from);
  registers.cx = static_cast<std::uint16_t>(onto);
  dos::int21(&registers);
}

// The text screen of the colour adapter: 25 rows of 80 cells, each a
// character and its attribute.
constexpr std::uint16_t SCREEN_SEGMENT = 0xB800;
constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLUMNS = 80;

// Sets text mode 3 again, which clears the screen (INT 10h 00h).
void clear_screen() {
  std::uint16_t ax = 0x0003;
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp" : "+a"(ax) : : "cc", "memory");
}

std::string screen_text() {
  static char cells[SCREEN_ROWS * SCREEN_COLUMNS * 2];
  dos::copy_from_far(cells, SCREEN_SEGMENT, 0, sizeof cells);
  std::string text;
  std::string pending;
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    std::string line;
    for (int column = 0; column < SCREEN_COLUMNS; ++column)
      line += cells[2 * (row * SCREEN_COLUMNS + column)];
    line.erase(line.find_last_not_of(' ') + 1);
    pending += line + "\r\n";
    if (!line.empty()) {
      text += pending;
      pending.clear();
    }
  }
  return text;
}

void write_all(int handle, const std::string& text) {
  dos::Registers registers;
  registers.ax = 0x4000;
  registers.bx = static_cast<std::uint16_t>(handle);
  registers.cx = static_cast<std::uint16_t>(text.size());
  registers.dx = dos::offset_of(text.data());
  dos::int21(&registers);
}

void close_handle(int handle) {
  dos::Registers registers;
  registers.ax = 0x3E00;
  registers.bx = static_cast<std::uint16_t>(handle);
  dos::int21(&registers);
}

}  // namespace

int main(int argc, char** argv) {
  bool unwritable_output = false;
  bool console_output = false;
  int closed = -1;
  int first = 1;
  for (; first < argc && argv[first][0] == '/'; ++first) {
    const std::string option = argv[first];
    unwritable_output = unwritable_output || option == "/R";
    console_output = console_output || option == "/C";
    if (option.size() == 2 && option[1] >= '0' && option[1] <= '2') closed = option[1] - '0';
  }
  if (argc < first + 2 || (unwritable_output && console_output)) {
    std::fputs("usage: RUN [/R | /C] [/0 | /1 | /2] BASE PROGRAM.EXE [ARGUMENTS...]\n", stderr);
    return 1;
  }
  const std::string base = argv[first];
  const char* const program = argv[first + 1];
  std::string tail;
  for (int i = first + 2; i < argc; ++i) tail += std::string(" ") + argv[i];

  std::fflush(nullptr);
  int out = create(base + ".OUT");
  if (unwritable_output && out >= 0) {
    close_handle(out);
    out = open_for_reading(base + ".OUT");
  }
  const int err = create(base + ".ERR");
  if (out < 0 || err < 0) {
    std::fputs("RUN: cannot create the output files\n", stderr);
    return 1;
  }
  const int saved_in = duplicate(0);
  const int saved_out = duplicate(1);
  const int saved_err = duplicate(2);
  if (!console_output) force_duplicate(out, 1);
  force_duplicate(err, 2);
  close_handle(err);
  if (console_output) clear_screen();
  if (closed >= 0) close_handle(closed);

  const int status = dos::run_program(program, tail.c_str());

  force_duplicate(saved_in, 0);
  force_duplicate(saved_out, 1);
  force_duplicate(saved_err, 2);
  close_handle(saved_in);
  close_handle(saved_out);
  close_handle(saved_err);
  if (console_output) {
    const std::string shown = screen_text();
    write_all(out, shown);
  }
  close_handle(out);

  std::FILE* status_file = std::fopen((base + ".ST").c_str(), "wb");
  if (!status_file) return 1;
  std::fprintf(status_file, "%d\n", status);
  return std::fclose(status_file) == 0 ? 0 : 1;
}
