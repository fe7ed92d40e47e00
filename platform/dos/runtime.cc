// The INT 21h services behind dos.h.
#include <cstring>

#include "dos.h"

// The stack pointer across a program run, which DOS may not keep (see
// run_program); addressed through CS, the one segment register DOS leaves.
extern "C" {
std::uint32_t dos_saved_esp;
}

// The keyboard watch's flags (interrupts.cc sets them): a Ctrl-C or
// Ctrl-Break that it saw, and a run that is ending already as interrupted.
// They stand here, beneath the watch, for int21 to test.
extern "C" {
std::uint8_t dos_break_typed = 0;
std::uint8_t dos_ending_interrupted = 0;
}

namespace dos {

namespace {

// The ending of an interrupted run, which the interrupt set-up registers.
void (*interrupted_ending)() = nullptr;

// The parameter block of INT 21h 4B00h: the environment (0: a copy of the
// parent's), the command tail and the two FCBs, as segment:offset pairs.
struct [[gnu::packed]] ExecBlock {
  std::uint16_t environment;
  std::uint16_t tail_offset;
  std::uint16_t tail_segment;
  std::uint16_t fcb1_offset;
  std::uint16_t fcb1_segment;
  std::uint16_t fcb2_offset;
  std::uint16_t fcb2_segment;
};

// The two FCBs of the PSP, which a child started without file names gets.
constexpr std::uint16_t PSP_FCB1 = 0x5C;
constexpr std::uint16_t PSP_FCB2 = 0x6C;
constexpr std::size_t TAIL_MAX_SIZE = 126;

bool path_call(std::uint16_t function, const char* path) {
  Registers registers;
  registers.ax = function;
  registers.dx = offset_of(path);
  return int21(&registers);
}

}  // namespace

void on_break_typed(void (*end)()) { interrupted_ending = end; }

std::uint16_t segment() {
  std::uint16_t value;
  asm("movw %%cs, %0" : "=r"(value));
  return value;
}

bool int21(Registers* registers) {
  // A key that the watch saw ends the run before the next DOS call, as DOS
  // itself ends it with BREAK ON: in every phase of the run, and where DOS
  // would check nothing (BREAK OFF, output redirected). Testing a byte
  // costs nothing beside the call.
  if (dos_break_typed && !dos_ending_interrupted) interrupted_ending();
  std::uint16_t ax = registers->ax, bx = registers->bx, cx = registers->cx, dx = registers->dx,
                si = registers->si, di = registers->di;
  const std::uint16_t es = registers->es;
  std::uint8_t carry;
  // ES is loaded before anything is pushed, so that its operand may still be
  // addressed relative to the stack; it goes back to DS afterwards, which
  // is what it always holds here.
  asm volatile(
      "movw %[es], %%es\n\t"
      "pushl %%ebp\n\t"
      "int $0x21\n\t"
      "popl %%ebp\n\t"
      "setc %[carry]\n\t"
      "pushw %%ds\n\t"
      "popw %%es"
      : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+S"(si), "+D"(di), [carry] "=m"(carry)
      : [es] "m"(es)
      : "cc", "memory");
  registers->ax = ax;
  registers->bx = bx;
  registers->cx = cx;
  registers->dx = dx;
  registers->si = si;
  registers->di = di;
  return carry == 0;
}

bool true_name(const char* path, char* out) {
  Registers registers;
  registers.ax = 0x6000;
  registers.si = offset_of(path);
  registers.di = offset_of(out);
  registers.es = segment();
  return int21(&registers);
}

int attributes(const char* path) {
  Registers registers;
  registers.ax = 0x4300;
  registers.dx = offset_of(path);
  if (!int21(&registers)) return -1;
  return registers.cx;
}

bool is_device(int handle, bool* console) {
  Registers registers;
  registers.ax = 0x4400;
  registers.bx = static_cast<std::uint16_t>(handle);
  const bool device = int21(&registers) && (registers.dx & 0x80) != 0;
  if (console) *console = device && (registers.dx & 0x03) != 0;
  return device;
}

bool make_directory(const char* path) { return path_call(0x3900, path); }

bool remove_directory(const char* path) { return path_call(0x3A00, path); }

bool rename_file(const char* from, const char* to) {
  Registers registers;
  registers.ax = 0x5600;
  registers.dx = offset_of(from);
  registers.di = offset_of(to);
  registers.es = segment();
  return int21(&registers);
}

int run_program(const char* path, const char* tail, std::uint16_t environment, Termination* how) {
  // The tail as DOS keeps it: a length byte, the text, a carriage return.
  const std::size_t length = std::strlen(tail);
  if (length > TAIL_MAX_SIZE) return -1;
  static char tail_bytes[TAIL_MAX_SIZE + 2];
  tail_bytes[0] = static_cast<char>(length);
  std::memcpy(tail_bytes + 1, tail, length);
  tail_bytes[length + 1] = '\r';

  const std::uint16_t own = segment();
  static ExecBlock block;
  block = {environment, offset_of(tail_bytes), own, PSP_FCB1, own, PSP_FCB2, own};

  // Early versions of DOS return from a program run with every register
  // but CS and IP changed, so the segments come back from CS and the stack
  // pointer from where it was kept.
  std::uint16_t ax = 0x4B00, bx = offset_of(&block), dx = offset_of(path), cx, si, di;
  asm volatile(
      "pushl %%ebp\n\t"
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "movl %%esp, %%cs:dos_saved_esp\n\t"
      "int $0x21\n\t"
      "movw %%cs, %%bp\n\t"
      "movw %%bp, %%ss\n\t"
      "movl %%cs:dos_saved_esp, %%esp\n\t"
      "popw %%es\n\t"
      "popw %%ds\n\t"
      "popl %%ebp\n\t"
      "setc %%cl"
      : "+a"(ax), "+b"(bx), "=c"(cx), "+d"(dx), "=S"(si), "=D"(di)
      :
      : "cc", "memory");
  if ((cx & 0xFF) != 0) return -1;

  Registers registers;
  registers.ax = 0x4D00;
  int21(&registers);
  if (how) *how = static_cast<Termination>(registers.ax >> 8);
  return registers.ax & 0xFF;
}

std::uint32_t largest_free_block() {
  Registers registers;
  registers.ax = 0x4800;
  registers.bx = 0xFFFF;
  int21(&registers);
  return std::uint32_t{registers.bx} * 16;
}

// The environment's segment is at 2Ch of the PSP, its size in paragraphs at
// 3 of the memory block's header, the paragraph before it.
std::uint32_t environment_size() {
  std::uint16_t environment = 0;
  copy_from_far(&environment, segment(), 0x2C, sizeof environment);
  if (environment == 0) return 0;
  std::uint16_t paragraphs = 0;
  copy_from_far(&paragraphs, static_cast<std::uint16_t>(environment - 1), 3, sizeof paragraphs);
  return std::uint32_t{paragraphs} * 16;
}

std::uint16_t allocate_far(std::uint32_t size) {
  if (size == 0 || size > 0x10000) return 0;
  Registers registers;
  registers.ax = 0x4800;
  registers.bx = static_cast<std::uint16_t>((size + 15) / 16);
  return int21(&registers) ? registers.ax : 0;
}

void free_far(std::uint16_t far_segment) {
  Registers registers;
  registers.ax = 0x4900;
  registers.es = far_segment;
  int21(&registers);
}

void copy_to_far(std::uint16_t far_segment, std::uint16_t far_offset, const void* from,
                 std::uint16_t count) {
  std::uint16_t si = offset_of(from), di = far_offset, cx = count;
  asm volatile(
      "pushw %%es\n\t"
      "movw %[segment], %%es\n\t"
      "rep movsb\n\t"
      "popw %%es"
      : "+S"(si), "+D"(di), "+c"(cx)
      : [segment] "r"(far_segment)
      : "memory");
}

void copy_from_far(void* to, std::uint16_t far_segment, std::uint16_t far_offset,
                   std::uint16_t count) {
  std::uint16_t si = far_offset, di = offset_of(to), cx = count;
  asm volatile(
      "pushw %%ds\n\t"
      "movw %[segment], %%ds\n\t"
      "rep movsb\n\t"
      "popw %%ds"
      : "+S"(si), "+D"(di), "+c"(cx)
      : [segment] "r"(far_segment)
      : "memory");
}

}  // namespace dos
