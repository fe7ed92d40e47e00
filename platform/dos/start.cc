// Start-up: from the MZ entry point to main, and the process's end.
#include <cstdlib>
#include <cstring>

#include "dos.h"

extern "C" {
// The constructors of static objects, which the linker script gathers.
using Constructor = void (*)();
extern Constructor __init_array_start[];
extern Constructor __init_array_end[];
[[noreturn]] void dos_start();
}

// The program's main, by its symbol: C++ code may not name main itself.
int program_main(int argc, char** argv) __asm__("main");

// The entry point. DOS starts the program with CS and SS on the PSP (see
// link.ld); DS and ES hold the PSP already.
//
// Its first instructions are 8086 code, which any PC runs: they check for a
// 386 and for DOS 3.0 or later, and refuse to go on without either. An
// 8086 or 8088 keeps the top four bits of FLAGS set, a 286 in real mode
// keeps bits 12 to 14 clear; a 386 lets them be changed. DOS 1 answers
// INT 21h 30h with 0. The refusal goes to standard error through a handle
// (DOS 2) and ends with status 1, or on DOS 1, which has neither, is shown
// with INT 21h 09h and ends with INT 20h. The messages stand first, so that
// every program's entry is the same code at the same addresses.
//
// Then the 386 code: the code compiled for real mode addresses the stack
// through all of ESP, whose high half must be zero, and its functions
// return with retl, so they are called with calll. The assembler is in
// GCC's 16-bit mode here, in which a push or pop without a size is a
// 32-bit one: every one of the 8086 part has its size.
asm(".pushsection .text.start, \"ax\"\n"
    "dos_cpu_message:\n"
    "\t.ascii \"This program needs a 386 or later\\r\\n$\"\n"
    "dos_version_message:\n"
    "\t.ascii \"This program needs MS-DOS 3.0 or later\\r\\n$\"\n"
    "dos_messages_end:\n"
    ".globl _start\n"
    "_start:\n"
    "\tmovb $0x30, %ah\n"
    "\tint $0x21\n"
    "\tmovb %al, %bl\n"
    "\tpushfw\n"
    "\tpopw %cx\n"
    "\tmovw %cx, %dx\n"
    "\tandw $0x0FFF, %dx\n"
    "\tpushw %dx\n"
    "\tpopfw\n"
    "\tpushfw\n"
    "\tpopw %dx\n"
    "\tandw $0xF000, %dx\n"
    "\tcmpw $0xF000, %dx\n"
    "\tje 2f\n"
    "\tmovw %cx, %dx\n"
    "\torw $0x7000, %dx\n"
    "\tpushw %dx\n"
    "\tpopfw\n"
    "\tpushfw\n"
    "\tpopw %dx\n"
    "\tpushw %cx\n"
    "\tpopfw\n"
    "\ttestw $0x7000, %dx\n"
    "\tjz 2f\n"
    "\tcmpb $3, %bl\n"
    "\tjae 5f\n"
    "\tmovw $dos_version_message, %dx\n"
    "\tmovw $dos_messages_end - dos_version_message - 1, %cx\n"
    "\tjmp 3f\n"
    "2:\tmovw $dos_cpu_message, %dx\n"
    "\tmovw $dos_version_message - dos_cpu_message - 1, %cx\n"
    "3:\tcmpb $2, %bl\n"
    "\tjb 4f\n"
    "\tmovw $2, %bx\n"
    "\tmovb $0x40, %ah\n"
    "\tint $0x21\n"
    "\tmovw $0x4C01, %ax\n"
    "\tint $0x21\n"
    "4:\tmovb $0x09, %ah\n"
    "\tint $0x21\n"
    "\tint $0x20\n"
    "5:\tcli\n"
    "\tmovw %cs, %ax\n"
    "\tmovw %ax, %ds\n"
    "\tmovw %ax, %es\n"
    "\tmovw %ax, %ss\n"
    "\tmovl $__stack_top, %esp\n"
    "\tsti\n"
    "\tcld\n"
    "\tmovl $__bss_start, %edi\n"
    "\tmovl $__bss_end, %ecx\n"
    "\tsubl %edi, %ecx\n"
    "\txorl %eax, %eax\n"
    "\trep stosb\n"
    "\tcalll dos_start\n"
    "1:\thlt\n"
    "\tjmp 1b\n"
    ".popsection\n");

namespace {

// The PSP fields that start-up reads.
constexpr std::uint16_t PSP_TAIL = 0x80;
constexpr std::uint16_t PSP_TAIL_SIZE = 0x80;
constexpr std::uint16_t SEGMENT_PARAGRAPHS = 0x1000;

// A standard handle that the parent left closed is opened on NUL, so that
// no file the program opens takes its number and receives what the program
// writes to standard output or error.
void open_closed_standard_handles() {
  static const char null_device[] = "NUL";
  for (std::uint16_t handle = 0; handle <= 2; ++handle) {
    dos::Registers registers;
    registers.ax = 0x4400;
    registers.bx = handle;
    if (dos::int21(&registers)) continue;
    registers = {};
    registers.ax = 0x3D02;
    registers.dx = dos::offset_of(null_device);
    if (!dos::int21(&registers)) continue;
    // DOS gives the lowest free handle, which is this one unless DOS
    // differs; then the handle is moved onto it.
    const std::uint16_t opened = registers.ax;
    if (opened == handle) continue;
    registers = {};
    registers.ax = 0x4600;
    registers.bx = opened;
    registers.cx = handle;
    dos::int21(&registers);
    registers = {};
    registers.ax = 0x3E00;
    registers.bx = opened;
    dos::int21(&registers);
  }
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The command tail split into argv[1...], behind `program`, as the start-up
// code of DOS C compilers splits it. Blanks separate the arguments. A pair
// of double quotes groups what stands between them, blanks included, into
// one argument, and the quotes themselves are dropped; a quote left open
// runs to the end of the tail. A backslash is a plain character, except
// before a double quote: there each pair of backslashes gives one, and an
// odd one left over makes the quote a plain character of the argument.
// Each argument is written over the tail's own bytes, as none is longer
// than the text it comes from.
char** split_tail(char* program, int* argc) {
  static char tail[PSP_TAIL_SIZE + 1];
  dos::copy_from_far(tail, dos::segment(), PSP_TAIL, PSP_TAIL_SIZE);
  std::size_t length = static_cast<unsigned char>(tail[0]);
  if (length > PSP_TAIL_SIZE - 1) length = PSP_TAIL_SIZE - 1;
  char* const text = tail + 1;
  text[length] = '\0';
  if (char* const end = std::strchr(text, '\r')) *end = '\0';

  // An argument takes at least one byte and a blank, an empty one a pair
  // of quotes.
  static char* argv[PSP_TAIL_SIZE / 2 + 2];
  int count = 0;
  argv[count++] = program;
  char* at = text;
  char* to = text;
  for (;;) {
    while (is_blank(*at)) ++at;
    if (*at == '\0') break;
    argv[count++] = to;
    bool quoted = false;
    while (*at != '\0' && (quoted || !is_blank(*at))) {
      std::size_t backslashes = 0;
      while (at[backslashes] == '\\') ++backslashes;
      if (at[backslashes] != '"') {
        const std::size_t plain = backslashes > 0 ? backslashes : 1;
        for (std::size_t i = 0; i < plain; ++i) *to++ = *at++;
        continue;
      }
      for (std::size_t i = 0; i < backslashes / 2; ++i) *to++ = '\\';
      at += backslashes + 1;
      if (backslashes % 2 == 1)
        *to++ = '"';
      else
        quoted = !quoted;
    }
    if (*at != '\0') ++at;
    *to++ = '\0';
  }
  argv[count] = nullptr;
  *argc = count;
  return argv;
}

}  // namespace

void dos_start() {
  // DOS hands a program all free memory; keep the one segment, so that
  // programs can be run and memory of their own allocated beside it.
  dos::Registers registers;
  registers.ax = 0x4A00;
  registers.bx = SEGMENT_PARAGRAPHS;
  registers.es = dos::segment();
  dos::int21(&registers);
  dos::mark_stack();
  open_closed_standard_handles();
  dos::install_interrupt_handlers();

  // The constructors first: they register the program's own reports.
  for (Constructor* constructor = __init_array_start; constructor != __init_array_end;
       ++constructor)
    (*constructor)();
  int argc = 0;
  char** const argv = split_tail(dos::program_path(), &argc);
  std::exit(program_main(argc, argv));
}
