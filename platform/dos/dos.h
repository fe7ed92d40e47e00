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

// Runs the program `path` (with its extension) with the command tail `tail`
// (at most 126 bytes) and waits for it. Returns its exit code, or -1 when it
// could not be started.
int run_program(const char* path, const char* tail);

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
