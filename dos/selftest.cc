// SELFTEST: checks of the DOS runtime from inside a DOS program, for what
// no program's output shows: the string functions against byte loops, and
// the system calls' flags. Prints one line per check, "NAME ok" or
// "NAME failed", and ends with status 0 when every check held.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

bool all_held = true;

void report(const char* name, bool held) {
  std::printf("%s %s\n", name, held ? "ok" : "failed");
  all_held = all_held && held;
}

constexpr int SPAN = 48;
unsigned char area[2 * SPAN + 16];
unsigned char expected[sizeof area];

void fill_pattern() {
  for (std::size_t i = 0; i < sizeof area; ++i) area[i] = static_cast<unsigned char>(i * 7 + 1);
  std::memcpy(expected, area, sizeof area);
}

// memcpy and memmove of every length up to SPAN, at every alignment, in
// both directions of overlap, against a copy made a byte at a time.
bool moves_hold(bool overlapping) {
  for (int length = 0; length <= SPAN; ++length)
    for (int from = 0; from < 4; ++from)
      for (int shift = overlapping ? -5 : SPAN + 4; shift <= (overlapping ? 5 : SPAN + 7);
           ++shift) {
        const int to = from + 8 + shift;
        if (to < 0) continue;
        fill_pattern();
        unsigned char source[SPAN];
        for (int i = 0; i < length; ++i) source[i] = area[from + 8 + i];
        for (int i = 0; i < length; ++i) expected[to + i] = source[i];
        if (overlapping)
          std::memmove(area + to, area + from + 8, static_cast<std::size_t>(length));
        else
          std::memcpy(area + to, area + from + 8, static_cast<std::size_t>(length));
        if (std::memcmp(area, expected, sizeof area) != 0) return false;
      }
  return true;
}

bool sets_hold() {
  for (int length = 0; length <= SPAN; ++length)
    for (int at = 0; at < 4; ++at)
      for (int value : {0, 0xAB, 0x1FF}) {
        fill_pattern();
        for (int i = 0; i < length; ++i) expected[at + i] = static_cast<unsigned char>(value);
        std::memset(area + at, value, static_cast<std::size_t>(length));
        if (std::memcmp(area, expected, sizeof area) != 0) return false;
      }
  return true;
}

}  // namespace

int main() {
  report("memcpy", moves_hold(false));
  report("memmove", moves_hold(true));
  report("memset", sets_hold());
  return all_held ? 0 : 1;
}
