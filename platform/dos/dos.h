// The DOS runtime's own interface: the INT 21h services that the programs'
// host layers need beyond the C library.
//
// Every DOS program is a tiny-model image: code, data, heap and stack share
// one 64 KiB segment, which is also the PSP's, so a near pointer is an
// offset in it and DS, ES and SS all hold that segment.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos {

// Registers in and out of an INT 21h call. ES is loaded from `es` for the
// call; DS always holds the program's segment.
struct Registers {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  std::uint16_t si = 0;
  std::uint16_t di = 0;
  std::uint16_t es = 0;
};

// The program's segment (that of the PSP, the code and the data).
std::uint16_t segment();

// Calls INT 21h. False when DOS reports failure (the carry flag), with the
// error code in `ax`.
bool int21(Registers* registers);

// What int21 calls before a DOS call once the keyboard watch has seen a key
// and the run is not ending on one already: the ending of an interrupted
// run (end_interrupted), which install_interrupt_handlers registers.
void on_break_typed(void (*end)());

// A pointer as the 16-bit offset that INT 21h takes in DX, SI, DI or BX.
inline std::uint16_t offset_of(const void* pointer) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

// Longest fully qualified path DOS hands out (INT 21h 60h), with its NUL.
constexpr std::size_t TRUE_NAME_SIZE = 128;

// The fully qualified, upper-case path DOS resolves `path` to, into `out`
// (TRUE_NAME_SIZE bytes); false when the path is not valid.
bool true_name(const char* path, char* out);

// The fully qualified path of the file open on `handle`, as it was resolved
// when the C library opened it; empty when unknown (a standard handle).
const char* handle_true_name(int handle);

// Attributes of an existing file or directory, or -1 when there is none.
constexpr int ATTRIBUTE_DIRECTORY = 0x10;
int attributes(const char* path);

// True when `handle` is a character device; `console` tells whether it is
// the console (IOCTL 4400h, bits 0 and 1).
bool is_device(int handle, bool* console);

bool make_directory(const char* path);
bool remove_directory(const char* path);

// Renames a file within its drive; fails when `to` exists.
bool rename_file(const char* from, const char* to);

// How a program run ended (INT 21h 4Dh, AH): on its own, by Ctrl-C, by
// Abort at a critical error, or staying resident.
enum class Termination { NORMAL = 0, CTRL_C = 1, CRITICAL_ERROR = 2, RESIDENT = 3 };

// Runs the program `path` (with its extension) with the command tail `tail`
// (at most 126 bytes) and waits for it, with the environment block at the
// segment `environment` (0: a copy of this program's). Returns its exit
// code, or -1 when it could not be started; `how`, when given, tells how
// it ended. A key that the keyboard watch saw meanwhile (see on_interrupt)
// ends this program's run once it returns, whichever program took the key.
int run_program(const char* path, const char* tail, std::uint16_t environment = 0,
                Termination* how = nullptr);

// The size in bytes of the largest block of DOS memory free (INT 21h 48h).
std::uint32_t largest_free_block();

// The size in bytes of this program's environment block, which DOS copies
// for a program run from it.
std::uint32_t environment_size();

// Text in DOS memory outside the program's segment: `size` bytes at
// `offset` of `segment`.
struct FarText {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  std::uint16_t size = 0;
};

// The value of the environment variable `name` where DOS keeps it, for a
// reader that walks it in place; getenv copies it into the heap instead.
// False when it is not set.
bool find_variable(const char* name, FarText* value);

// Start-up: the full path of the program, which DOS 3 and later put after
// the environment's variables, for argv[0]; empty where DOS gives none.
char* program_path();

// Copies into `out` (`size` bytes with its NUL) the part of `text` from
// `*at` up to the next `separator` or the text's end, and moves `*at` past
// that separator. A part that does not fit in `out` comes out empty. False
// once the last part has been handed out.
bool next_part(const FarText& text, char separator, std::uint16_t* at, char* out,
               std::size_t size);

// What a program's DOS host layer asks the runtime to do when the run must
// end early. The runtime answers every critical error (INT 24h) with Fail,
// so that the DOS call fails and the program reports it as any failed call.
// On Ctrl-C (INT 23h) it calls `cleanup` and ends the program with
// `status`: without the C library's flushing, which the interrupted call
// may be in the middle of. Without a registration Ctrl-C ends it with 1.
// The registration also sets the keyboard watch (INT 09h and INT 1Bh,
// chained behind the handlers before) for the rest of the run: Ctrl-C or
// Ctrl-Break typed while this program or one that it runs is at work ends
// the run so at this program's next DOS call, whatever the BREAK setting
// and wherever standard output goes, or as it ends. A run so ended leaves
// no Ctrl-C in the BIOS's buffer nor in DOS's console input.
void on_interrupt(void (*cleanup)(), int status);

// Runs the registered cleanup and ends the program with the status of
// Ctrl-C: for a run that the user stopped in another way (a child program
// that ended by Ctrl-C or Abort).
[[noreturn]] void end_interrupted();

// What the program does when memory runs out (operator new, getenv): a
// function that reports it in the program's own way and ends the program.
// Without one the runtime writes "Out of memory" on standard error and
// ends with status 1.
void on_out_of_memory(void (*report)());
[[noreturn]] void out_of_memory();

// The end of every run (_exit): a key that the watch saw and no DOS call met
// ends the run as interrupted; the keyboard's vectors go back to the
// handlers before, and what an interrupted run's key left is dropped.
void end_run();

// The heap's high-water mark: the most bytes of its room (from the end of
// the data up to the stack's room) that sbrk has handed out in the run,
// and the bytes of the room it never has, which nothing has touched. The
// program's end hands both to INT 21h 4Ch, in BX and CX, which DOS
// ignores: a runner that watches that call (the tests' RUN.EXE) reads
// them there.
std::uint16_t heap_peak();
std::uint16_t heap_untouched();

// Start-up: fills the stack's room with a pattern, which end_process
// checks: a stack that came near the heap ends the program with "Stack
// overflow" on standard error and status 255.
void mark_stack();

// Ends the process with `status` (INT 21h 4Ch) and the heap's marks, once
// the stack has been checked: the last step of _exit.
[[noreturn]] void end_process(int status);

// Points INT 23h and INT 24h at the runtime's handlers and registers the
// ending of an interrupted run with int21 (start-up).
void install_interrupt_handlers();

// Deletes `path` when this program created it with open() and has not
// renamed or deleted it since, closing the handles open on it first; false
// otherwise. For cleanup on Ctrl-C: a file of the same name that the
// program did not make stays.
bool remove_created_file(const char* path);

// A block of DOS memory outside the program's segment (INT 21h 48h) of at
// least `size` bytes; 0 when DOS has no such block free.
std::uint16_t allocate_far(std::uint32_t size);
void free_far(std::uint16_t segment);

// Copies between the program's segment and DOS memory of its own:
// `count` bytes at `far_offset` of `far_segment`, where offset plus count
// stay within the 64 KiB of that segment.
void copy_to_far(std::uint16_t far_segment, std::uint16_t far_offset, const void* from,
                 std::uint16_t count);
void copy_from_far(void* to, std::uint16_t far_segment, std::uint16_t far_offset,
                   std::uint16_t count);

}  // namespace dos
