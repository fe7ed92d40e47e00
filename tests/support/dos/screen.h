// The text screen of the colour adapter, as the DOS test programs read it
// back: 80 columns by 25 rows of character and attribute bytes at B800h.
#pragma once

#include <string>
#include <vector>

#include "dos.h"

// The screen's rows, top to bottom, each with its trailing blanks cut.
inline std::vector<std::string> screen_rows() {
  constexpr std::uint16_t SCREEN_SEGMENT = 0xB800;
  constexpr int SCREEN_ROWS = 25;
  constexpr int SCREEN_COLUMNS = 80;
  static char cells[SCREEN_ROWS * SCREEN_COLUMNS * 2];
  dos::copy_from_far(cells, SCREEN_SEGMENT, 0, sizeof cells);
  std::vector<std::string> rows;
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    std::string line;
    for (int column = 0; column < SCREEN_COLUMNS; ++column)
      line += cells[2 * (row * SCREEN_COLUMNS + column)];
    line.erase(line.find_last_not_of(' ') + 1);
    rows.push_back(line);
  }
  return rows;
}
