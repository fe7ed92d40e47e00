// ENDBOOT FILE: the FreeDOS tests' last command. Writes the text screen
// (80 columns by 25 rows of the colour adapter, a line per row with its
// trailing blanks cut) to FILE, then powers the machine off through qemu's
// debug-exit port.
#include <cstdio>
#include <string>

#include "dos.h"
#include "screen.h"

namespace {

constexpr std::uint16_t DEBUG_EXIT_PORT = 0xF4;

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) {
    std::string text;
    for (const std::string& line : screen_rows()) text += line + "\n";
    if (std::FILE* file = std::fopen(argv[1], "wb")) {
      std::fputs(text.c_str(), file);
      std::fclose(file);
    }
  }
  const std::uint8_t value = 0;
  asm volatile("outb %0, %1" : : "a"(value), "Nd"(DEBUG_EXIT_PORT));
  return 0;
}
