// RUN: the tests' way to run a DOS program. COMMAND.COM cannot send handle
// 2 anywhere but the console, nor tell the exact status, so
//
//   RUN [/R] BASE PROGRAM.EXE [ARGUMENTS...]
//
// runs PROGRAM.EXE with the arguments, its handle 1 in the file BASE.OUT and
// its handle 2 in BASE.ERR, and writes the status it returned, in decimal,
// to BASE.ST (-1 when it could not be started). With /R, BASE.OUT stays
// empty and handle 1 is open on it for reading only, so that every write
// to standard output fails.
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

void close_handle(int handle) {
  dos::Registers registers;
  registers.ax = 0x3E00;
  registers.bx = static_cast<std::uint16_t>(handle);
  dos::int21(&registers);
}

}  // namespace

int main(int argc, char** argv) {
  const bool unwritable_output = argc > 1 && std::string(argv[1]) == "/R";
  const int first = unwritable_output ? 2 : 1;
  if (argc < first + 2) {
    std::fputs("usage: RUN [/R] BASE PROGRAM.EXE [ARGUMENTS...]\n", stderr);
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
  const int saved_out = duplicate(1);
  const int saved_err = duplicate(2);
  force_duplicate(out, 1);
  force_duplicate(err, 2);
  close_handle(out);
  close_handle(err);

  const int status = dos::run_program(program, tail.c_str());

  force_duplicate(saved_out, 1);
  force_duplicate(saved_err, 2);
  close_handle(saved_out);
  close_handle(saved_err);

  std::FILE* status_file = std::fopen((base + ".ST").c_str(), "wb");
  if (!status_file) return 1;
  std::fprintf(status_file, "%d\n", status);
  return std::fclose(status_file) == 0 ? 0 : 1;
}
