// ENDBOOT FILE: the FreeDOS tests' last command. Writes the text screen
// (80 columns by 25 rows of the colour adapter, a line per row with its
// trailing blanks cut) to FILE, then powers the machine off through qemu's
// debug-exit port.
#include <cstdio>
#include <string>

#include "dos.h"

namespace {

constexpr std::uint16_t SCREEN_SEGMENT = 0xB800;
constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLUMNS = 80;
constexpr std::uint16_t DEBUG_EXIT_PORT = 0xF4;

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) {
    static char cells[SCREEN_ROWS * SCREEN_COLUMNS * 2];
    dos::copy_from_far(cells, SCREEN_SEGMENT, 0, sizeof cells);
    std::string text;
    for (int row = 0; row < SCREEN_ROWS; ++row) {
      std::string line;
      for (int column = 0; column < SCREEN_COLUMNS; ++column)
        line += cells[2 * (row * SCREEN_COLUMNS + column)];
      line.erase(line.find_last_not_of(' ') + 1);
      text += line + "\n";
    }
    if (std::FILE* file = std::fopen(argv[1], "wb")) {
      std::fputs(text.c_str(), file);
      std::fclose(file);
    }
  }
  const std::uint8_t value = 0;
  asm volatile("outb %0, %1" : : "a"(value), "Nd"(DEBUG_EXIT_PORT));
  return 0;
}
