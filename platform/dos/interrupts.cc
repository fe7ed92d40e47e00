// How a run ends: early on Ctrl-C (INT 23h), on Ctrl-C or Ctrl-Break typed
// on the keyboard (INT 09h, INT 1Bh) or at a critical error (INT 24h), and
// at the end of every run (_exit). DOS restores INT 23h and INT 24h from
// the PSP when the program ends; the keyboard's vectors the runtime
// restores itself.
#include <unistd.h>

#include <cstdlib>

#include "dos.h"

extern "C" {
[[noreturn]] void dos_ctrl_c();
void dos_ctrl_c_entry();
void dos_critical_error_entry();
void dos_keyboard_entry();
void dos_break_entry();
}

// INT 24h: Fail (AL = 3), so that the DOS call returns an error. DOS
// converts Fail into Abort where the call does not allow it (AH bit 3
// clear), and then ends the process without the runtime's _exit: the
// keyboard's vectors go back to the handlers before first.
//
// INT 23h: DOS calls it on the stack of the process that made the INT 21h
// call that found the Ctrl-C. A program run from this one inherits the
// vector, so for any process but this one the handler that was in place
// before takes over. For this one the segments are set again and the high
// half of ESP cleared before the C++ code runs; it never returns. Once the
// run is ending so (dos_ending_interrupted), a Ctrl-C that a DOS call of the
// cleanup finds returns at once, and DOS goes on with that call: the
// cleanup runs once, never nested deeper on the stack.
//
// The keyboard watch, for a program that registered its cleanup: INT 09h
// passes the key to the handler before first, which leaves the scan code
// in port 60h to the BIOS alone, and then looks at what the BIOS made of
// it: a Ctrl-C character put at the end of its buffer (0040:001C points
// past it), or its Ctrl-Break flag (bit 7 of 0040:0071) newly set. INT 1Bh,
// which the BIOS raises on Ctrl-Break, notes the key too. Either sets
// dos_break_typed, whatever DOS's BREAK setting and wherever standard
// output goes, and for whichever program runs. While this program is DOS's
// current process (the word at dos_current_psp, in DOS's swappable data),
// it takes the key itself: the character (or Ctrl-Break's empty one) leaves
// the BIOS's buffer again, the BIOS's Ctrl-Break flag (which FreeDOS reads)
// is cleared, and INT 1Bh does not go on to DOS's handler, so
// that DOS never meets the key in the middle of a call (FreeDOS, meeting
// it within a write to a device other than the console, never returns) and
// leaves nothing of it for the shell. A program that this one runs gets
// the key as it would without the watch.
extern "C" {
// The two flags that int21 tests too (runtime.cc).
extern std::uint8_t dos_ending_interrupted;
extern std::uint8_t dos_break_typed;
std::uint32_t dos_previous_ctrl_c = 0;
std::uint8_t dos_keyboard_watched = 0;
std::uint32_t dos_previous_keyboard = 0;
std::uint32_t dos_previous_break = 0;
std::uint16_t dos_current_psp[2] = {0, 0};  // offset, segment; 0: unknown
}
asm(".pushsection .text.dos_interrupts, \"ax\"\n"
    ".globl dos_critical_error_entry\n"
    "dos_critical_error_entry:\n"
    "\ttestb $0x08, %ah\n"
    "\tjnz 1f\n"
    "\tcmpb $0, %cs:dos_keyboard_watched\n"
    "\tje 1f\n"
    "\tcallw dos_swap_keyboard_vectors\n"
    "1:\tmovb $3, %al\n"
    "\tiretw\n"
    ".globl dos_ctrl_c_entry\n"
    "dos_ctrl_c_entry:\n"
    "\tpushw %ax\n"
    "\tpushw %bx\n"
    "\tmovb $0x62, %ah\n"
    "\tint $0x21\n"
    "\tmovw %cs, %ax\n"
    "\tcmpw %ax, %bx\n"
    "\tpopw %bx\n"
    "\tpopw %ax\n"
    "\tje 1f\n"
    "\tljmpw *%cs:dos_previous_ctrl_c\n"
    "1:\tcmpb $0, %cs:dos_ending_interrupted\n"
    "\tje 2f\n"
    "\tiretw\n"
    "2:\tmovw %cs, %ax\n"
    "\tmovw %ax, %ds\n"
    "\tmovw %ax, %es\n"
    "\tmovw %ax, %ss\n"
    "\tmovzwl %sp, %esp\n"
    "\tcld\n"
    "\tsti\n"
    "\tcalll dos_ctrl_c\n"
    ".globl dos_keyboard_entry\n"
    "dos_keyboard_entry:\n"
    "\tpushw %ax\n"
    "\tpushw %bx\n"
    "\tpushw %ds\n"
    "\tmovw $0x40, %ax\n"
    "\tmovw %ax, %ds\n"
    "\tmovw 0x1C, %bx\n"
    "\tmovb 0x71, %ah\n"
    "\tpushfw\n"
    "\tlcallw *%cs:dos_previous_keyboard\n"
    "\tnotb %ah\n"
    "\ttestb 0x71, %ah\n"
    "\tjns 1f\n"
    "\tmovb $1, %cs:dos_break_typed\n"
    "\tcallw dos_is_current\n"
    "\tjne 1f\n"
    "\tandb $0x7F, 0x71\n"
    "1:\tcmpw 0x1C, %bx\n"
    "\tje 3f\n"
    "\tcmpb $3, (%bx)\n"
    "\tje 2f\n"
    "\tcmpw $0, (%bx)\n"
    "\tjne 3f\n"
    "\tcmpb $0, %cs:dos_break_typed\n"
    "\tje 3f\n"
    "2:\tmovb $1, %cs:dos_break_typed\n"
    "\tcallw dos_is_current\n"
    "\tjne 3f\n"
    "\tmovw %bx, 0x1C\n"
    "3:\tpopw %ds\n"
    "\tpopw %bx\n"
    "\tpopw %ax\n"
    "\tiretw\n"
    ".globl dos_break_entry\n"
    "dos_break_entry:\n"
    "\tmovb $1, %cs:dos_break_typed\n"
    "\tcallw dos_is_current\n"
    "\tjne 1f\n"
    "\tiretw\n"
    "1:\tljmpw *%cs:dos_previous_break\n"
    // ZF set when DOS's current process is this program; every register
    // kept.
    "dos_is_current:\n"
    "\tpushw %ax\n"
    "\tpushw %si\n"
    "\tpushw %es\n"
    "\tlesw %cs:dos_current_psp, %si\n"
    "\tmovw %es, %ax\n"
    "\ttestw %ax, %ax\n"
    "\tjz 1f\n"
    "\tmovw %es:(%si), %ax\n"
    "\tmovw %cs, %si\n"
    "\tcmpw %ax, %si\n"
    "\tjmp 2f\n"
    "1:\tcmpw $1, %ax\n"
    "2:\tpopw %es\n"
    "\tpopw %si\n"
    "\tpopw %ax\n"
    "\tretw\n"
    // Exchanges the vectors of INT 09h and INT 1Bh with
    // dos_previous_keyboard and dos_previous_break, interrupts off between,
    // and flips dos_keyboard_watched: once with the watch's own entries
    // there to set the watch, once more to put the handlers before back.
    // Every register kept.
    "dos_swap_keyboard_vectors:\n"
    "\tpushfw\n"
    "\tcli\n"
    "\tpushl %eax\n"
    "\tpushw %ds\n"
    "\txorw %ax, %ax\n"
    "\tmovw %ax, %ds\n"
    "\tmovl %cs:dos_previous_keyboard, %eax\n"
    "\txchgl %eax, 0x24\n"
    "\tmovl %eax, %cs:dos_previous_keyboard\n"
    "\tmovl %cs:dos_previous_break, %eax\n"
    "\txchgl %eax, 0x6C\n"
    "\tmovl %eax, %cs:dos_previous_break\n"
    "\txorb $1, %cs:dos_keyboard_watched\n"
    "\tpopw %ds\n"
    "\tpopl %eax\n"
    "\tpopfw\n"
    "\tretw\n"
    ".popsection\n");

namespace {

void (*interrupt_cleanup)() = nullptr;
int interrupt_status = EXIT_FAILURE;

void set_vector(std::uint8_t number, void (*handler)()) {
  dos::Registers registers;
  registers.ax = static_cast<std::uint16_t>(0x2500 | number);
  registers.dx = dos::offset_of(reinterpret_cast<const void*>(handler));
  dos::int21(&registers);
}

// Where DOS keeps its current process: offset 10h of its swappable data
// area (INT 21h 5D06h, DOS 3.1 and later); unknown when DOS has none.
void find_current_psp() {
  std::uint16_t function = 0x5D06, area, offset;
  std::uint8_t failed;
  asm volatile(
      "pushw %%ds\n\t"
      "int $0x21\n\t"
      "movw %%ds, %%ax\n\t"
      "popw %%ds\n\t"
      "setc %[failed]"
      : "+a"(function), "=S"(offset), [failed] "=qm"(failed)
      :
      : "bx", "cx", "dx", "cc", "memory");
  area = function;
  if (failed) return;
  dos_current_psp[0] = static_cast<std::uint16_t>(offset + 0x10);
  dos_current_psp[1] = area;
}

// The far pointer to `handler` in this program's segment, as a vector
// holds it.
std::uint32_t entry_of(void (*handler)()) {
  return static_cast<std::uint32_t>(dos::segment()) << 16 |
         dos::offset_of(reinterpret_cast<const void*>(handler));
}

void watch_keyboard() {
  if (dos_keyboard_watched) return;
  find_current_psp();
  dos_previous_keyboard = entry_of(dos_keyboard_entry);
  dos_previous_break = entry_of(dos_break_entry);
  asm volatile("callw dos_swap_keyboard_vectors" ::: "memory");
}

void unwatch_keyboard() {
  if (dos_keyboard_watched) asm volatile("callw dos_swap_keyboard_vectors" ::: "memory");
}

// What the key left behind, so that no later program meets it: the BIOS's
// Ctrl-Break flag, the Ctrl-C characters that wait first in its buffer
// (INT 16h 01h and 00h), then DOS's console input with what its driver
// holds of a Ctrl-Break (INT 21h 0C00h). Otherwise the shell would find it
// after this program has ended and ask whether to end its batch.
void drop_typed_break() {
  std::uint8_t flags;
  dos::copy_from_far(&flags, 0x40, 0x71, 1);
  flags &= 0x7F;
  dos::copy_to_far(0x40, 0x71, &flags, 1);
  for (;;) {
    std::uint16_t ax = 0x0100;
    std::uint8_t empty;
    asm volatile("int $0x16\n\tsetz %1" : "+a"(ax), "=qm"(empty) : : "cc");
    if (empty || (ax & 0xFF) != 0x03) break;
    ax = 0x0000;
    asm volatile("int $0x16" : "+a"(ax) : : "cc");
  }
  dos::Registers registers;
  registers.ax = 0x0C00;
  dos::int21(&registers);
}

}  // namespace

void dos_ctrl_c() { dos::end_interrupted(); }

namespace dos {

void install_interrupt_handlers() {
  copy_from_far(&dos_previous_ctrl_c, 0, 0x23 * 4, sizeof dos_previous_ctrl_c);
  set_vector(0x23, dos_ctrl_c_entry);
  set_vector(0x24, dos_critical_error_entry);
  on_break_typed(end_interrupted);
}

void on_interrupt(void (*cleanup)(), int status) {
  interrupt_cleanup = cleanup;
  interrupt_status = status;
  watch_keyboard();
}

void end_run() {
  if (dos_break_typed && !dos_ending_interrupted) end_interrupted();
  unwatch_keyboard();
  if (dos_ending_interrupted) drop_typed_break();
}

void end_interrupted() {
  dos_ending_interrupted = 1;
  if (interrupt_cleanup) interrupt_cleanup();
  _exit(interrupt_status);
}

}  // namespace dos

// The end of every run, which newlib's exit comes to as well.
extern "C" void _exit(int status) {
  dos::end_run();
  dos::end_process(status);
}
