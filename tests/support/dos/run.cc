// RUN: the tests' way to run a DOS program. COMMAND.COM cannot send handle
// 2 anywhere but the console, nor tell the exact status, so
//
//   RUN [/R | /C | /K] [/0 | /1 | /2] [/P:SIZE[:NAME[:END]]] [/M:KB]
//       [/B:FF:N | /E:FF:N | /T:K] [/V:MAJOR.MINOR] BASE PROGRAM.EXE
//       [ARGUMENTS...]
//
// runs PROGRAM.EXE with the arguments, passed on as they were typed,
// quotes and all, its handle 1 in the file BASE.OUT and
// its handle 2 in BASE.ERR, and writes the status it returned, in decimal,
// to BASE.ST (-1 when it could not be started). With /R, BASE.OUT stays
// empty and handle 1 is open on it for reading only, so that every write
// to standard output fails. With /C, handle 1 stays the console: the screen
// is cleared first, and BASE.OUT gets what it shows afterwards, a line per
// row up to the last that holds text, with trailing blanks cut. With /0, /1
// or /2, PROGRAM.EXE starts with that handle closed (BASE.OUT or BASE.ERR
// then stays empty). With /P:SIZE[:NAME[:END]] its environment starts
// with a variable NAME (PAD unless given) of SIZE bytes, before RUN's own
// variables: filler, and END as its last bytes. With /V:MAJOR.MINOR DOS
// reports that version while the program runs: COMSPEC, DOSBox's own
// shell, is run first with "/C VER SET MAJOR MINOR", and afterwards again
// with the version that RUN found.
//
// With /K, handle 1 stays what the shell gave RUN (its `>` redirection),
// and instead of writing BASE.ST RUN ends with the program's status, for
// the shell's IF ERRORLEVEL (255 when it could not be started). With
// /M:KB, RUN holds DOS memory while the program runs, so that the largest
// block left free is about KB kilobytes.
//
// DOSBox raises neither Ctrl-C nor critical errors, so RUN raises them as
// DOS would, from a hook on INT 21h for the run (every process of it
// counts, RUN's own EXEC among them):
//   /B:FF:N  Ctrl-C at the N-th call of function FF (hex): INT 23h with the
//            caller's registers on its stack, then the call if it returns;
//   /E:FF:N  a critical error at the N-th call of function FF: INT 24h with
//            the registers DOS sets for a write-protected drive C:; on Fail
//            the call returns error 83 (53h) without being carried out,
//            otherwise it is carried out. BASE.24 gets the answer (AL);
//   /T:K     the first INT 21h 4Dh call reports termination type K (1:
//            Ctrl-C, 2: critical error) in AH.
//
// The same hook reads the heap's high-water mark that the project's DOS
// runtime hands to INT 21h 4Ch as a program ends (BX the most bytes of
// heap used, CX the bytes of its room never touched): the last such call
// of the run is the program's own, whose figures RUN writes to BASE.HP as
// "USED UNTOUCHED" in decimal.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dos.h"
#include "screen.h"

// The hook's settings and state, addressed through CS from the hook, which
// runs in whatever process makes the call.
extern "C" {
std::uint8_t run_hook_function = 0;
std::uint16_t run_hook_count = 0;
std::uint8_t run_hook_action = 0;
std::uint8_t run_hook_type = 0;
std::uint8_t run_hook_answer = 0xFF;
std::uint32_t run_old21 = 0;
std::uint8_t run_heap_reported = 0;
std::uint16_t run_heap_used = 0;
std::uint16_t run_heap_untouched = 0;
// The device header that INT 24h gets in BP:SI: a block device's.
std::uint8_t run_device[18] = {0xFF, 0xFF, 0xFF, 0xFF};
void run_hook21();
}

asm(".pushsection .text.run_hook, \"ax\"\n"
    "run_hook21:\n"
    "\tcmpb $0x4C, %ah\n"
    "\tjne 8f\n"
    "\tmovw %bx, %cs:run_heap_used\n"
    "\tmovw %cx, %cs:run_heap_untouched\n"
    "\tmovb $1, %cs:run_heap_reported\n"
    "8:\tcmpb %cs:run_hook_function, %ah\n"
    "\tjne 9f\n"
    "\tcmpw $0, %cs:run_hook_count\n"
    "\tje 9f\n"
    "\tdecw %cs:run_hook_count\n"
    "\tjne 9f\n"
    "\tcmpb $0x42, %cs:run_hook_action\n"
    "\tje 1f\n"
    "\tcmpb $0x45, %cs:run_hook_action\n"
    "\tje 2f\n"
    // T: the call, then the termination type.
    "\tpushfw\n"
    "\tlcallw *%cs:run_old21\n"
    "\tmovb %cs:run_hook_type, %ah\n"
    "\tiretw\n"
    // B: Ctrl-C, then the call.
    "1:\tint $0x23\n"
    "\tjmp 9f\n"
    // E: a write to drive C:'s data area, with Fail, Retry and Ignore
    // allowed (AH 3Dh, AL 2), the drive write-protected (DI 0).
    "2:\tpushw %ax\n"
    "\tpushw %bp\n"
    "\tpushw %si\n"
    "\tpushw %di\n"
    "\tmovw $0x3D02, %ax\n"
    "\txorw %di, %di\n"
    "\tmovw %cs, %bp\n"
    "\tmovw $run_device, %si\n"
    "\tint $0x24\n"
    "\tmovb %al, %cs:run_hook_answer\n"
    "\tpopw %di\n"
    "\tpopw %si\n"
    "\tpopw %bp\n"
    "\tcmpb $3, %al\n"
    "\tpopw %ax\n"
    "\tjne 9f\n"
    // Fail: error 83 and the carry flag in the caller's flags.
    "\tmovw $0x53, %ax\n"
    "\tpushw %bp\n"
    "\tmovw %sp, %bp\n"
    "\torw $1, 6(%bp)\n"
    "\tpopw %bp\n"
    "\tiretw\n"
    "9:\tljmpw *%cs:run_old21\n"
    ".popsection\n");

namespace {

constexpr std::uint16_t INT21_VECTOR = 0x21 * 4;

void hook_int21() {
  dos::copy_from_far(&run_old21, 0, INT21_VECTOR, sizeof run_old21);
  const std::uint32_t hook = static_cast<std::uint32_t>(dos::segment()) << 16 |
                             dos::offset_of(reinterpret_cast<const void*>(run_hook21));
  dos::copy_to_far(0, INT21_VECTOR, &hook, sizeof hook);
}

void unhook_int21() { dos::copy_to_far(0, INT21_VECTOR, &run_old21, sizeof run_old21); }

// An environment block of a variable `name` of `size` bytes and then RUN's
// own variables, made in DOS memory (RUN's segment has no room for it);
// its segment, or 0 when there is no memory for it.
std::uint16_t padded_environment(std::uint16_t size, const std::string& variable,
                                 const std::string& last) {
  std::uint16_t own = 0;
  dos::copy_from_far(&own, dos::segment(), 0x2C, sizeof own);
  // RUN's strings and the empty one that ends them.
  std::uint16_t own_size = 0;
  for (char byte = 1, previous = 1; own != 0 && own_size < 0x8000; previous = byte) {
    dos::copy_from_far(&byte, own, own_size++, 1);
    if (byte == '\0' && previous == '\0') break;
  }
  const std::string assignment = variable + "=";
  const char* const name = assignment.c_str();
  const auto name_size = static_cast<std::uint16_t>(assignment.size());
  const std::uint32_t total = std::uint32_t{name_size} + size + 1 + (own_size > 1 ? own_size : 1);
  const std::uint16_t block = total > 0x8000 ? 0 : dos::allocate_far(total);
  if (block == 0) return 0;
  dos::copy_to_far(block, 0, name, name_size);
  static const char filler[64] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x',
                                  'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x',
                                  'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x',
                                  'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x',
                                  'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  std::uint16_t at = name_size;
  const auto last_size = static_cast<std::uint16_t>(std::min<std::size_t>(last.size(), size));
  for (std::uint16_t left = static_cast<std::uint16_t>(size - last_size); left > 0;) {
    const std::uint16_t part = left < sizeof filler ? left : sizeof filler;
    dos::copy_to_far(block, at, filler, part);
    at = static_cast<std::uint16_t>(at + part);
    left = static_cast<std::uint16_t>(left - part);
  }
  dos::copy_to_far(block, at, last.data(), last_size);
  at = static_cast<std::uint16_t>(at + last_size);
  const char end = '\0';
  dos::copy_to_far(block, at++, &end, 1);
  for (std::uint16_t i = 0; i < own_size; ++i) {
    char byte;
    dos::copy_from_far(&byte, own, i, 1);
    dos::copy_to_far(block, at++, &byte, 1);
  }
  if (own_size <= 1) dos::copy_to_far(block, at, &end, 1);
  return block;
}

std::uint16_t hex_value(const std::string& text) {
  return static_cast<std::uint16_t>(std::strtoul(text.c_str(), nullptr, 16));
}

int create(const std::string& path) {
  dos::Registers registers;
  registers.ax = 0x3C00;
  registers.dx = dos::offset_of(path.c_str());
  return dos::int21(&registers) ? registers.ax : -1;
}

int open_for_reading(const std::string& path) {
  dos::Registers registers;
  registers.ax = 0x3D00;
  registers.dx = dos::offset_of(path.c_str());
  return dos::int21(&registers) ? registers.ax : -1;
}

int duplicate(int handle) {
  dos::Registers registers;
  registers.ax = 0x4500;
  registers.bx = static_cast<std::uint16_t>(handle);
  return dos::int21(&registers) ? registers.ax : -1;
}

void force_duplicate(int from, int onto) {
  dos::Registers registers;
  registers.ax = 0x4600;
  registers.bx = static_cast<std::uint16_t>(from);
  registers.cx = static_cast<std::uint16_t>(onto);
  dos::int21(&registers);
}

// Sets text mode 3 again, which clears the screen (INT 10h 00h).
void clear_screen() {
  std::uint16_t ax = 0x0003;
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp" : "+a"(ax) : : "cc", "memory");
}

std::string screen_text() {
  std::string text;
  std::string pending;
  for (const std::string& line : screen_rows()) {
    pending += line + "\r\n";
    if (!line.empty()) {
      text += pending;
      pending.clear();
    }
  }
  return text;
}

void write_all(int handle, const std::string& text) {
  dos::Registers registers;
  registers.ax = 0x4000;
  registers.bx = static_cast<std::uint16_t>(handle);
  registers.cx = static_cast<std::uint16_t>(text.size());
  registers.dx = dos::offset_of(text.data());
  dos::int21(&registers);
}

// The version DOS reports (INT 21h 30h) as "MAJOR MINOR".
std::string dos_version() {
  dos::Registers registers;
  registers.ax = 0x3000;
  dos::int21(&registers);
  return std::to_string(registers.ax & 0xFF) + " " + std::to_string(registers.ax >> 8);
}

// DOSBox's shell sets the version that DOS reports: VER SET MAJOR MINOR.
void set_version(const std::string& major_minor) {
  const char* const shell = std::getenv("COMSPEC");
  if (shell) dos::run_program(shell, (" /C VER SET " + major_minor).c_str());
}

// Takes as much of the largest free block of DOS memory as leaves `kb`
// kilobytes of it free; the block's segment, or 0 when nothing was taken.
std::uint16_t hold_memory(std::uint16_t kb) {
  const std::uint32_t largest = dos::largest_free_block() / 16;
  const std::uint32_t keep = std::uint32_t{kb} * 64;
  // The block taken has its own 16-byte header in front.
  if (largest <= keep + 1) return 0;
  dos::Registers registers;
  registers.ax = 0x4800;
  registers.bx = static_cast<std::uint16_t>(largest - keep - 1);
  return dos::int21(&registers) ? registers.ax : 0;
}

void close_handle(int handle) {
  dos::Registers registers;
  registers.ax = 0x3E00;
  registers.bx = static_cast<std::uint16_t>(handle);
  dos::int21(&registers);
}

// RUN's own command tail after its first `words` blank-separated words, as
// it was typed: the runtime's split drops the quotes that the program run
// must get. RUN's own words hold no quotes.
std::string typed_after(int words) {
  char tail[0x80];
  dos::copy_from_far(tail, dos::segment(), 0x80, sizeof tail);
  const std::string typed(
      tail + 1, std::min<std::size_t>(static_cast<unsigned char>(tail[0]), sizeof tail - 2));
  std::size_t at = 0;
  for (int word = 0; word < words; ++word) {
    at = typed.find_first_not_of(" \t", at);
    at = at == std::string::npos ? typed.size() : typed.find_first_of(" \t", at);
    if (at == std::string::npos) at = typed.size();
  }
  return typed.substr(at);
}

}  // namespace

int main(int argc, char** argv) {
  bool unwritable_output = false;
  bool console_output = false;
  bool status_as_exit = false;
  std::uint16_t free_kb = 0;
  int closed = -1;
  std::string version;
  std::uint16_t pad_size = 0;
  std::string pad_name = "PAD";
  std::string pad_end;
  int first = 1;
  for (; first < argc && argv[first][0] == '/'; ++first) {
    const std::string option = argv[first];
    unwritable_output = unwritable_output || option == "/R";
    console_output = console_output || option == "/C";
    status_as_exit = status_as_exit || option == "/K";
    if (option.rfind("/M:", 0) == 0)
      free_kb = static_cast<std::uint16_t>(std::strtoul(option.c_str() + 3, nullptr, 10));
    if (option.size() == 2 && option[1] >= '0' && option[1] <= '2') closed = option[1] - '0';
    if (option.rfind("/P:", 0) == 0) {
      char* name = nullptr;
      pad_size = static_cast<std::uint16_t>(std::strtoul(option.c_str() + 3, &name, 10));
      if (*name == ':') {
        pad_name = name + 1;
        const std::size_t colon = pad_name.find(':');
        if (colon != std::string::npos) {
          pad_end = pad_name.substr(colon + 1);
          pad_name.erase(colon);
        }
      }
    }
    if (option.size() > 6 && (option[1] == 'B' || option[1] == 'E') && option[2] == ':' &&
        option[5] == ':') {
      run_hook_action = static_cast<std::uint8_t>(option[1]);
      run_hook_function = static_cast<std::uint8_t>(hex_value(option.substr(3, 2)));
      run_hook_count = static_cast<std::uint16_t>(std::strtoul(option.c_str() + 6, nullptr, 10));
    }
    if (option.rfind("/V:", 0) == 0) {
      version = option.substr(3);
      version[version.find('.')] = ' ';
    }
    if (option.rfind("/T:", 0) == 0) {
      run_hook_action = 'T';
      run_hook_function = 0x4D;
      run_hook_count = 1;
      run_hook_type = static_cast<std::uint8_t>(std::strtoul(option.c_str() + 3, nullptr, 10));
    }
  }
  if (argc < first + 2 || unwritable_output + console_output + status_as_exit > 1) {
    std::fputs(
        "usage: RUN [/R | /C | /K] [/0 | /1 | /2] [/P:SIZE[:NAME[:END]]] [/M:KB] "
        "[/B:FF:N | /E:FF:N | /T:K] [/V:MAJOR.MINOR] BASE PROGRAM.EXE [ARGUMENTS...]\n",
        stderr);
    return 1;
  }
  const std::string base = argv[first];
  const char* const program = argv[first + 1];
  const std::string tail = typed_after(first + 1);

  std::fflush(nullptr);
  int out = status_as_exit ? duplicate(1) : create(base + ".OUT");
  if (unwritable_output && out >= 0) {
    close_handle(out);
    out = open_for_reading(base + ".OUT");
  }
  const int err = create(base + ".ERR");
  if (out < 0 || err < 0) {
    std::fputs("RUN: cannot create the output files\n", stderr);
    return 1;
  }
  const int saved_in = duplicate(0);
  const int saved_out = duplicate(1);
  const int saved_err = duplicate(2);
  if (!console_output) force_duplicate(out, 1);
  force_duplicate(err, 2);
  close_handle(err);
  if (console_output) clear_screen();
  if (closed >= 0) close_handle(closed);

  const std::uint16_t environment = pad_size > 0 ? padded_environment(pad_size, pad_name, pad_end) : 0;
  const std::string own_version = dos_version();
  if (!version.empty()) set_version(version);
  const std::uint16_t held = free_kb > 0 ? hold_memory(free_kb) : 0;
  hook_int21();
  const int status = pad_size > 0 && environment == 0
                         ? -1
                         : dos::run_program(program, tail.c_str(), environment);
  unhook_int21();
  if (held != 0) dos::free_far(held);
  if (!version.empty()) set_version(own_version);
  if (environment != 0) dos::free_far(environment);

  force_duplicate(saved_in, 0);
  force_duplicate(saved_out, 1);
  force_duplicate(saved_err, 2);
  close_handle(saved_in);
  close_handle(saved_out);
  close_handle(saved_err);
  if (console_output) {
    const std::string shown = screen_text();
    write_all(out, shown);
  }
  close_handle(out);

  if (run_hook_answer != 0xFF) {
    std::FILE* answer_file = std::fopen((base + ".24").c_str(), "wb");
    if (!answer_file) return 1;
    std::fprintf(answer_file, "%d\n", run_hook_answer);
    if (std::fclose(answer_file) != 0) return 1;
  }
  if (run_heap_reported) {
    std::FILE* heap_file = std::fopen((base + ".HP").c_str(), "wb");
    if (!heap_file) return 1;
    std::fprintf(heap_file, "%u %u\n", unsigned{run_heap_used}, unsigned{run_heap_untouched});
    if (std::fclose(heap_file) != 0) return 1;
  }
  if (status_as_exit) return status < 0 ? 255 : status;
  std::FILE* status_file = std::fopen((base + ".ST").c_str(), "wb");
  if (!status_file) return 1;
  std::fprintf(status_file, "%d\n", status);
  return std::fclose(status_file) == 0 ? 0 : 1;
}
