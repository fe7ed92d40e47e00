// SELFTEST: checks of the DOS runtime from inside a DOS program, for what
// no program's output shows: the string functions against byte loops, the
// flags of open(), and the handlers. Without an argument it prints one line
// per check, "NAME ok" or "NAME failed", and ends with status 0 when every
// check held. With one it ends as the runtime makes a program end:
//   MEMORY  allocates until memory runs out, with a report registered that
//           prints "memory reported" and ends with status 3;
//   HEAP    allocates until memory runs out, with no report registered and
//           nothing written before, so that the runtime's own report is the
//           first use of standard error;
//   CTRLC   issues INT 23h as DOS does on Ctrl-C, with a cleanup registered
//           that prints "cleaned up" and the status 4;
//   AGAIN   the same, with a cleanup that meets a Ctrl-C of its own (INT 23h
//           again) before it prints "cleaned up";
//   STACK   uses 9 KiB of stack, more than the runtime keeps, and returns.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "dos.h"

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

long file_size(const char* path) {
  const int handle = open(path, O_RDONLY);
  if (handle < 0) return -1;
  const long size = lseek(handle, 0, SEEK_END);
  close(handle);
  return size;
}

bool write_file(const char* path, const char* text) {
  const int handle = open(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (handle < 0) return false;
  const bool written = write(handle, text, std::strlen(text)) == static_cast<int>(std::strlen(text));
  return close(handle) == 0 && written;
}

// O_CREAT with O_EXCL makes a new file only; a second try fails with
// EEXIST and leaves the file as it was.
bool exclusive_holds() {
  const int first = open("EXCL.TMP", O_WRONLY | O_CREAT | O_EXCL);
  const bool made = first >= 0 && write(first, "abc", 3) == 3 && close(first) == 0;
  errno = 0;
  const int second = open("EXCL.TMP", O_WRONLY | O_CREAT | O_EXCL);
  const bool refused = second < 0 && errno == EEXIST;
  if (second >= 0) close(second);
  const bool kept = file_size("EXCL.TMP") == 3;
  unlink("EXCL.TMP");
  return made && refused && kept;
}

// O_TRUNC empties the file it opens, with O_CREAT or without; O_CREAT
// alone keeps what the file holds.
bool truncation_holds() {
  bool held = write_file("TRUNC.TMP", "abcdef");
  const int keep = open("TRUNC.TMP", O_WRONLY | O_CREAT);
  held = held && keep >= 0 && close(keep) == 0 && file_size("TRUNC.TMP") == 6;
  const int cut = open("TRUNC.TMP", O_WRONLY | O_TRUNC);
  held = held && cut >= 0 && close(cut) == 0 && file_size("TRUNC.TMP") == 0;
  held = held && write_file("TRUNC.TMP", "abcdef");
  const int reading = open("TRUNC.TMP", O_RDONLY | O_TRUNC);
  held = held && reading >= 0 && close(reading) == 0 && file_size("TRUNC.TMP") == 6;
  unlink("TRUNC.TMP");
  return held;
}

// INT 24h as DOS issues it for a write to a write-protected drive C:, with
// Fail, Retry and Ignore allowed: the runtime's handler answers Fail.
bool critical_error_fails() {
  std::uint16_t ax = 0x3D02, di = 0;
  asm volatile("pushl %%ebp\n\tint $0x24\n\tpopl %%ebp" : "+a"(ax), "+D"(di) : : "cc", "memory");
  return (ax & 0xFF) == 3;
}

void say(const char* text) { write(1, text, static_cast<int>(std::strlen(text))); }

// What MEMORY allocates, kept where the compiler cannot drop it.
struct Block {
  Block* next;
  char bytes[1020];
};
Block* chain = nullptr;

void memory_reported() {
  say("memory reported\n");
  _exit(3);
}

void cleaned_up() { say("cleaned up\n"); }

void ctrl_c() { asm volatile("pushl %%ebp\n\tint $0x23\n\tpopl %%ebp" : : : "cc", "memory"); }

void cleaned_up_after_ctrl_c() {
  ctrl_c();
  cleaned_up();
}

int deep(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  return depth == 0 ? frame[0] : deep(depth - 1) + frame[0];
}

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  if (std::strcmp(mode, "MEMORY") == 0) {
    dos::on_out_of_memory(memory_reported);
    for (;;) chain = new Block{chain, {}};
  }
  if (std::strcmp(mode, "HEAP") == 0) {
    // Every byte of the heap taken, to the last, before new asks for more.
    for (std::size_t size = sizeof(Block); size > 0; size /= 2)
      while (std::malloc(size)) {
      }
    for (;;) chain = new Block{chain, {}};
  }
  if (std::strcmp(mode, "CTRLC") == 0 || std::strcmp(mode, "AGAIN") == 0) {
    dos::on_interrupt(std::strcmp(mode, "AGAIN") == 0 ? cleaned_up_after_ctrl_c : cleaned_up, 4);
    ctrl_c();
    say("Ctrl-C returned\n");
    return 1;
  }
  if (std::strcmp(mode, "STACK") == 0) return deep(18) == 0 ? 0 : 0;
  report("memcpy", moves_hold(false));
  report("memmove", moves_hold(true));
  report("memset", sets_hold());
  report("O_EXCL", exclusive_holds());
  report("O_TRUNC", truncation_holds());
  report("INT 24h", critical_error_fails());
  return all_held ? 0 : 1;
}
