// PLAINCPY FROM TO: the MS-DOS benchmark's floor. Copies FROM into a new
// file TO with nothing but INT 21h reads and writes of 2 KiB blocks, the
// least a DOS program must do to move the bytes. Status 0 when every byte
// was copied, 1 otherwise.
#include <cstdint>

#include "dos.h"

namespace {

constexpr std::uint16_t BLOCK_SIZE = 2048;

int call(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, const void* dx) {
  dos::Registers registers;
  registers.ax = ax;
  registers.bx = bx;
  registers.cx = cx;
  registers.dx = dos::offset_of(dx);
  return dos::int21(&registers) ? registers.ax : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 1;
  const int from = call(0x3D00, 0, 0, argv[1]);
  const int to = call(0x3C00, 0, 0, argv[2]);
  if (from < 0 || to < 0) return 1;
  static char block[BLOCK_SIZE];
  for (;;) {
    const int got = call(0x3F00, static_cast<std::uint16_t>(from), BLOCK_SIZE, block);
    if (got < 0) return 1;
    if (got == 0) break;
    if (call(0x4000, static_cast<std::uint16_t>(to), static_cast<std::uint16_t>(got), block) != got)
      return 1;
  }
  return call(0x3E00, static_cast<std::uint16_t>(to), 0, nullptr) < 0 ? 1 : 0;
}
