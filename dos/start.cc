// Start-up: from the MZ entry point to main, and the process's end.
#include <cstdlib>
#include <cstring>

#include "dos.h"

extern "C" {
// The constructors of static objects, which the linker script gathers.
using Constructor = void (*)();
extern Constructor __init_array_start[];
extern Constructor __init_array_end[];
// The C library's environment, which getenv reads.
extern char** environ;
[[noreturn]] void dos_start();
}

// The program's main, by its symbol: C++ code may not name main itself.
int program_main(int argc, char** argv) __asm__("main");

// The entry point. DOS starts the program with CS and SS on the PSP (see
// link.ld); DS and ES hold the PSP already. The code compiled for real mode
// addresses the stack through all of ESP, whose high half must be zero, and
// its functions return with retl, so they are called with calll.
asm(".pushsection .text.start, \"ax\"\n"
    ".globl _start\n"
    "_start:\n"
    "\tcli\n"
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
constexpr std::uint16_t PSP_ENVIRONMENT = 0x2C;
constexpr std::uint16_t PSP_TAIL = 0x80;
constexpr std::uint16_t PSP_TAIL_SIZE = 0x80;
constexpr std::uint16_t SEGMENT_PARAGRAPHS = 0x1000;
// Longest environment block DOS gives a program, strings and path included.
constexpr std::uint16_t ENVIRONMENT_MAX_SIZE = 0x8000;

std::uint8_t far_byte(std::uint16_t segment, std::uint16_t offset) {
  std::uint8_t byte;
  dos::copy_from_far(&byte, segment, offset, 1);
  return byte;
}

// The environment block, copied into the program's segment: NUL-terminated
// "NAME=value" strings, an empty one, then (DOS 3 and later) a word count
// and the full path of the program. Sets environ and returns that path, or
// an empty text.
char* copy_environment() {
  std::uint16_t environment = 0;
  dos::copy_from_far(&environment, dos::segment(), PSP_ENVIRONMENT, sizeof environment);
  static char* no_variables[] = {nullptr};
  environ = no_variables;
  static char no_path[] = "";
  if (environment == 0) return no_path;

  // The strings end at the first empty one; the path follows its word.
  std::uint16_t strings_end = 0;
  std::uint16_t count = 0;
  while (strings_end < ENVIRONMENT_MAX_SIZE && far_byte(environment, strings_end) != '\0') {
    while (strings_end < ENVIRONMENT_MAX_SIZE && far_byte(environment, strings_end) != '\0')
      ++strings_end;
    ++strings_end;
    ++count;
  }
  std::uint16_t path_end = strings_end + 3;
  const bool has_path =
      path_end < ENVIRONMENT_MAX_SIZE && far_byte(environment, strings_end + 1) >= 1;
  if (has_path)
    while (path_end < ENVIRONMENT_MAX_SIZE && far_byte(environment, path_end) != '\0') ++path_end;
  const std::uint16_t size = has_path ? path_end + 1 : strings_end + 1;

  char* copy = static_cast<char*>(std::malloc(size));
  char** variables = static_cast<char**>(std::malloc((count + 1u) * sizeof(char*)));
  if (!copy || !variables) return no_path;
  dos::copy_from_far(copy, environment, 0, size);
  char* at = copy;
  for (std::uint16_t i = 0; i < count; ++i) {
    variables[i] = at;
    at += std::strlen(at) + 1;
  }
  variables[count] = nullptr;
  environ = variables;
  return has_path ? copy + strings_end + 3 : no_path;
}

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

// The command tail split at blanks into argv[1...], behind `program`.
char** split_tail(char* program, int* argc) {
  static char tail[PSP_TAIL_SIZE + 1];
  dos::copy_from_far(tail, dos::segment(), PSP_TAIL, PSP_TAIL_SIZE);
  std::size_t length = static_cast<unsigned char>(tail[0]);
  if (length > PSP_TAIL_SIZE - 1) length = PSP_TAIL_SIZE - 1;
  char* const text = tail + 1;
  text[length] = '\0';

  static char* argv[PSP_TAIL_SIZE / 2 + 2];
  int count = 0;
  argv[count++] = program;
  for (char* at = text; *at != '\0';) {
    while (is_blank(*at)) *at++ = '\0';
    if (*at == '\0' || *at == '\r') break;
    argv[count++] = at;
    while (*at != '\0' && *at != '\r' && !is_blank(*at)) ++at;
    if (*at == '\r') *at = '\0';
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
  open_closed_standard_handles();

  char* const program = copy_environment();
  int argc = 0;
  char** const argv = split_tail(program, &argc);
  for (Constructor* constructor = __init_array_start; constructor != __init_array_end;
       ++constructor)
    (*constructor)();
  std::exit(program_main(argc, argv));
}
