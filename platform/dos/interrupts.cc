// How a run ends early: Ctrl-C (INT 23h), critical errors (INT 24h) and
// memory that runs out. DOS restores both vectors from the PSP when the
// program ends.
#include <unistd.h>

#include <cstdlib>

#include "dos.h"

extern "C" {
[[noreturn]] void dos_ctrl_c();
void dos_ctrl_c_entry();
void dos_critical_error_entry();
}

// INT 24h: Fail (AL = 3), so that the DOS call returns an error. DOS
// converts Fail into Abort where the call does not allow it.
//
// INT 23h: DOS calls it on the stack of the process that made the INT 21h
// call that found the Ctrl-C. A program run from this one inherits the
// vector, so for any process but this one the handler that was in place
// before takes over. For this one the segments are set again and the high
// half of ESP cleared before the C++ code runs; it never returns. Once the
// run is ending so (dos_ending_interrupted), a Ctrl-C that a DOS call of the
// cleanup finds returns at once, and DOS goes on with that call: the
// cleanup runs once, never nested deeper on the stack.
extern "C" {
std::uint32_t dos_previous_ctrl_c = 0;
std::uint8_t dos_ending_interrupted = 0;
}
asm(".pushsection .text.dos_interrupts, \"ax\"\n"
    ".globl dos_critical_error_entry\n"
    "dos_critical_error_entry:\n"
    "\tmovb $3, %al\n"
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
    "\tcalll dos_ctrl_c\n"
    ".popsection\n");

namespace {

void (*interrupt_cleanup)() = nullptr;
int interrupt_status = EXIT_FAILURE;
void (*memory_report)() = nullptr;

void set_vector(std::uint8_t number, void (*handler)()) {
  dos::Registers registers;
  registers.ax = static_cast<std::uint16_t>(0x2500 | number);
  registers.dx = dos::offset_of(reinterpret_cast<const void*>(handler));
  dos::int21(&registers);
}

}  // namespace

void dos_ctrl_c() { dos::end_interrupted(); }

namespace dos {

void install_interrupt_handlers() {
  copy_from_far(&dos_previous_ctrl_c, 0, 0x23 * 4, sizeof dos_previous_ctrl_c);
  set_vector(0x23, dos_ctrl_c_entry);
  set_vector(0x24, dos_critical_error_entry);
}

void on_interrupt(void (*cleanup)(), int status) {
  interrupt_cleanup = cleanup;
  interrupt_status = status;
}

void end_interrupted() {
  dos_ending_interrupted = 1;
  if (interrupt_cleanup) interrupt_cleanup();
  _exit(interrupt_status);
}

void on_out_of_memory(void (*report)()) { memory_report = report; }

// The report goes straight to handle 2: a stream that was never used would
// ask for the memory that has run out.
void out_of_memory() {
  if (memory_report) memory_report();
  static const char message[] = "Out of memory\n";
  write(2, message, sizeof message - 1);
  std::exit(EXIT_FAILURE);
}

}  // namespace dos
