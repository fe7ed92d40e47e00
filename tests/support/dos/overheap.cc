// OVERHEAP: a program whose zeroed data end within the room kept for the
// stack (overheap_filler.cc). The link refuses it, and the DOS tests see
// that it does; linked once more past that refusal, it shows what the
// runtime's sbrk then grants: nothing, to sbrk itself or to malloc. It
// prints "sbrk refused" and ends with status 0, or "sbrk granted" and 1.
#include <unistd.h>

#include <cstdlib>

extern "C" void* sbrk(std::ptrdiff_t increment);
extern char overheap_filler[];

int main() {
  // Kept in the link, which drops what no code reaches.
  overheap_filler[0] = 1;
  const bool refused = sbrk(16) == reinterpret_cast<void*>(-1) &&
                       sbrk(1) == reinterpret_cast<void*>(-1) && std::malloc(4000) == nullptr;
  static const char granted[] = "sbrk granted\n";
  static const char nothing[] = "sbrk refused\n";
  write(1, refused ? nothing : granted, sizeof nothing - 1);
  return refused ? 0 : 1;
}
