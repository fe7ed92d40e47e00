// The system calls that newlib leaves to its platform, over INT 21h, under
// their POSIX names (newlib's reentrant wrappers call those here), which
// the programs' host layers use too; what the program does when the heap
// runs out; and the process's end, with the check of the stack's room.
//
// Standard output and error, the handles 1 and 2 that the program starts
// with, are text streams, as DOS console programs write them: each LF goes
// out as CR LF. Every handle the program opens is binary, also one that
// gets the number 1 or 2 after the program closed its standard stream, so
// the files the programs write are the same bytes as elsewhere.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dos.h"

extern "C" {
extern char end[];
extern char __stack_top[];
// The bottom of the room kept for the stack below its top (link.ld), which
// the data end below; the heap never grows into it.
extern char __stack_limit[];
}

namespace {

// The lowest bytes of that room, which the stack must never reach, and the
// top part that start-up leaves unmarked: its own frames are there.
constexpr std::uintptr_t STACK_GUARD_SIZE = 256;
constexpr std::uintptr_t STACK_UNMARKED_SIZE = 512;
constexpr unsigned char STACK_MARK = 0xA5;

unsigned char* stack_bottom() { return reinterpret_cast<unsigned char*>(__stack_limit); }

std::uintptr_t stack_size() {
  return reinterpret_cast<std::uintptr_t>(__stack_top) -
         reinterpret_cast<std::uintptr_t>(__stack_limit);
}

bool stack_guard_intact() {
  const unsigned char* const guard = stack_bottom();
  for (std::uintptr_t i = 0; i < STACK_GUARD_SIZE; ++i)
    if (guard[i] != STACK_MARK) return false;
  return true;
}

// Handles DOS gives a process by default.
constexpr int HANDLE_COUNT = 20;
constexpr std::size_t TEXT_CHUNK_SIZE = 256;
// Largest transfer of one INT 21h read or write.
constexpr std::size_t TRANSFER_MAX_SIZE = 0x8000;

// The resolved path of each handle the C library opened, for
// dos::handle_true_name.
char* opened_names[HANDLE_COUNT];

// The handles that are text streams (see the top).
bool text_handles[HANDLE_COUNT] = {false, true, true};

char* heap_end = end;
// The highest that heap_end has stood: the heap's high-water mark.
char* heap_high = end;

// The program's own report of memory that runs out (dos::on_out_of_memory).
void (*memory_report)() = nullptr;

int fail_with(int error) {
  errno = error;
  return -1;
}

// errno for a DOS error code.
int errno_of(std::uint16_t dos_error) {
  switch (dos_error) {
    case 2:
    case 3:
    case 18: return ENOENT;
    case 4: return EMFILE;
    case 5: return EACCES;
    case 6: return EBADF;
    case 8: return ENOMEM;
    case 15:
    case 17: return EXDEV;
    case 80: return EEXIST;
    default: return EIO;
  }
}

// One write; the count of bytes DOS took, or -1. A count short of `size`
// means a full disk.
int write_once(int handle, const char* bytes, std::size_t size) {
  dos::Registers registers;
  registers.ax = 0x4000;
  registers.bx = static_cast<std::uint16_t>(handle);
  registers.cx = static_cast<std::uint16_t>(size);
  registers.dx = dos::offset_of(bytes);
  if (!dos::int21(&registers)) return fail_with(errno_of(registers.ax));
  return registers.ax;
}

// Writes all of `bytes`; false when DOS took less.
bool write_all(int handle, const char* bytes, std::size_t size) {
  while (size > 0) {
    const std::size_t part = size < TRANSFER_MAX_SIZE ? size : TRANSFER_MAX_SIZE;
    const int written = write_once(handle, bytes, part);
    if (written < 0) return false;
    if (static_cast<std::size_t>(written) < part) {
      errno = ENOSPC;
      return false;
    }
    bytes += part;
    size -= part;
  }
  return true;
}

bool write_text(int handle, const char* bytes, std::size_t size) {
  char chunk[TEXT_CHUNK_SIZE];
  std::size_t used = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (used + 2 > sizeof chunk) {
      if (!write_all(handle, chunk, used)) return false;
      used = 0;
    }
    if (bytes[i] == '\n') chunk[used++] = '\r';
    chunk[used++] = bytes[i];
  }
  return write_all(handle, chunk, used);
}

long seek(int handle, long offset, int whence) {
  dos::Registers registers;
  registers.ax = static_cast<std::uint16_t>(0x4200 | (whence & 0xFF));
  registers.bx = static_cast<std::uint16_t>(handle);
  const auto bits = static_cast<std::uint32_t>(offset);
  registers.cx = static_cast<std::uint16_t>(bits >> 16);
  registers.dx = static_cast<std::uint16_t>(bits);
  if (!dos::int21(&registers)) return fail_with(errno_of(registers.ax));
  return static_cast<long>(static_cast<std::uint32_t>(registers.dx) << 16 | registers.ax);
}

int open_handle(std::uint16_t function, const char* path, std::uint16_t attributes) {
  dos::Registers registers;
  registers.ax = function;
  registers.cx = attributes;
  registers.dx = dos::offset_of(path);
  if (!dos::int21(&registers)) return fail_with(errno_of(registers.ax));
  return registers.ax;
}

// Opens `path`: O_CREAT with O_EXCL creates a new file only (5Bh), which
// fails when the name exists; O_CREAT with O_TRUNC creates or empties it
// (3Ch); O_CREAT alone opens the file, else creates a new one. O_TRUNC
// without O_CREAT empties the file it opened: a write of no bytes cuts a
// file at the position, here its start.
int open_file(const char* path, int flags, bool* created) {
  const auto access = static_cast<std::uint16_t>(flags & O_ACCMODE);
  *created = false;
  if ((flags & O_CREAT) && (flags & O_EXCL)) {
    *created = true;
    return open_handle(0x5B00, path, 0);
  }
  if ((flags & O_CREAT) && (flags & O_TRUNC)) {
    *created = true;
    return open_handle(0x3C00, path, 0);
  }
  int handle = open_handle(static_cast<std::uint16_t>(0x3D00 | access), path, 0);
  if (handle < 0 && (flags & O_CREAT) && errno == ENOENT) {
    *created = true;
    return open_handle(0x5B00, path, 0);
  }
  if (handle >= 0 && (flags & O_TRUNC) && access != O_RDONLY && write_once(handle, "", 0) < 0) {
    const int error = errno;
    dos::Registers registers;
    registers.ax = 0x3E00;
    registers.bx = static_cast<std::uint16_t>(handle);
    dos::int21(&registers);
    handle = fail_with(error);
  }
  return handle;
}

// The resolved names of the files that open() created and that have not
// been renamed or deleted since, for dos::remove_created_file.
struct CreatedFile {
  CreatedFile* next;
  char name[1];
};
CreatedFile* created_files = nullptr;

char* copy_text(const char* text) {
  char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
  if (!copy) dos::out_of_memory();
  return std::strcpy(copy, text);
}

void remember_created(const char* name) {
  auto* file = static_cast<CreatedFile*>(std::malloc(sizeof(CreatedFile) + std::strlen(name)));
  if (!file) dos::out_of_memory();
  std::strcpy(file->name, name);
  file->next = created_files;
  created_files = file;
}

// Forgets the created file that `path` names; true when there was one.
bool forget_created(const char* path) {
  char name[dos::TRUE_NAME_SIZE];
  if (!dos::true_name(path, name)) return false;
  for (CreatedFile** at = &created_files; *at; at = &(*at)->next)
    if (std::strcmp((*at)->name, name) == 0) {
      CreatedFile* const found = *at;
      *at = found->next;
      std::free(found);
      return true;
    }
  return false;
}

}  // namespace

extern "C" int write(int handle, const char* bytes, int size);
extern "C" int close(int handle);
extern "C" int unlink(const char* path);

void dos::on_out_of_memory(void (*report)()) { memory_report = report; }

// The report goes straight to handle 2: a stream that was never used would
// ask for the memory that has run out.
void dos::out_of_memory() {
  if (memory_report) memory_report();
  static const char message[] = "Out of memory\n";
  write(2, message, sizeof message - 1);
  std::exit(EXIT_FAILURE);
}

std::uint16_t dos::heap_peak() {
  return static_cast<std::uint16_t>(heap_high - end);
}

std::uint16_t dos::heap_untouched() {
  const std::uintptr_t limit = reinterpret_cast<std::uintptr_t>(__stack_limit);
  const std::uintptr_t peak = reinterpret_cast<std::uintptr_t>(heap_high);
  return static_cast<std::uint16_t>(peak < limit ? limit - peak : 0);
}

void dos::mark_stack() {
  std::memset(stack_bottom(), STACK_MARK, stack_size() - STACK_UNMARKED_SIZE);
}

void dos::end_process(int status) {
  if (!stack_guard_intact()) {
    static const char message[] = "Stack overflow\n";
    write_all(2, message, sizeof message - 1);
    status = 255;
  }
  dos::Registers registers;
  registers.ax = static_cast<std::uint16_t>(0x4C00 | (status & 0xFF));
  registers.bx = dos::heap_peak();
  registers.cx = dos::heap_untouched();
  dos::int21(&registers);
  for (;;) {
  }
}

const char* dos::handle_true_name(int handle) {
  if (handle < 0 || handle >= HANDLE_COUNT || !opened_names[handle]) return "";
  return opened_names[handle];
}

bool dos::remove_created_file(const char* path) {
  char name[dos::TRUE_NAME_SIZE];
  if (!dos::true_name(path, name)) return false;
  bool known = false;
  for (const CreatedFile* file = created_files; file; file = file->next)
    known = known || std::strcmp(file->name, name) == 0;
  if (!known) return false;
  for (int handle = 0; handle < HANDLE_COUNT; ++handle)
    if (opened_names[handle] && std::strcmp(opened_names[handle], name) == 0) close(handle);
  return unlink(path) == 0;
}

extern "C" {

int open(const char* path, int flags, ...) {
  bool created = false;
  const int handle = open_file(path, flags, &created);
  if (handle < 0) return -1;
  char name[dos::TRUE_NAME_SIZE];
  const bool named = dos::true_name(path, name);
  if (created && named) {
    forget_created(path);
    remember_created(name);
  }
  if (handle < HANDLE_COUNT) {
    text_handles[handle] = false;
    std::free(opened_names[handle]);
    opened_names[handle] = named ? copy_text(name) : nullptr;
  }
  return handle;
}

int close(int handle) {
  if (handle >= 0 && handle < HANDLE_COUNT) {
    text_handles[handle] = false;
    std::free(opened_names[handle]);
    opened_names[handle] = nullptr;
  }
  dos::Registers registers;
  registers.ax = 0x3E00;
  registers.bx = static_cast<std::uint16_t>(handle);
  if (!dos::int21(&registers)) return fail_with(errno_of(registers.ax));
  return 0;
}

int read(int handle, char* bytes, int size) {
  int total = 0;
  while (size > 0) {
    const int part =
        size < static_cast<int>(TRANSFER_MAX_SIZE) ? size : static_cast<int>(TRANSFER_MAX_SIZE);
    dos::Registers registers;
    registers.ax = 0x3F00;
    registers.bx = static_cast<std::uint16_t>(handle);
    registers.cx = static_cast<std::uint16_t>(part);
    registers.dx = dos::offset_of(bytes + total);
    if (!dos::int21(&registers)) return total > 0 ? total : fail_with(errno_of(registers.ax));
    total += registers.ax;
    size -= registers.ax;
    if (registers.ax < part) break;
  }
  return total;
}

int write(int handle, const char* bytes, int size) {
  // A write of no bytes would cut the file short at its position.
  if (size <= 0) return 0;
  const auto count = static_cast<std::size_t>(size);
  const bool text = handle >= 0 && handle < HANDLE_COUNT && text_handles[handle];
  const bool written = text ? write_text(handle, bytes, count) : write_all(handle, bytes, count);
  return written ? size : -1;
}

long lseek(int handle, long offset, int whence) { return seek(handle, offset, whence); }

int fstat(int handle, struct stat* status) {
  std::memset(status, 0, sizeof *status);
  // Small stream buffers: the memory of a DOS program is scarce.
  status->st_blksize = 512;
  if (dos::is_device(handle, nullptr)) {
    status->st_mode = S_IFCHR;
    return 0;
  }
  const long here = seek(handle, 0, SEEK_CUR);
  const long size = here < 0 ? -1 : seek(handle, 0, SEEK_END);
  if (size < 0 || seek(handle, here, SEEK_SET) < 0) return -1;
  status->st_mode = S_IFREG;
  status->st_size = size;
  return 0;
}

int stat(const char* path, struct stat* status) {
  std::memset(status, 0, sizeof *status);
  const int attributes = dos::attributes(path);
  if (attributes < 0) return fail_with(ENOENT);
  status->st_mode = (attributes & dos::ATTRIBUTE_DIRECTORY) ? S_IFDIR : S_IFREG;
  return 0;
}

int isatty(int handle) {
  bool console = false;
  dos::is_device(handle, &console);
  return console ? 1 : 0;
}

int unlink(const char* path) {
  dos::Registers registers;
  registers.ax = 0x4100;
  registers.dx = dos::offset_of(path);
  if (!dos::int21(&registers)) return fail_with(errno_of(registers.ax));
  forget_created(path);
  return 0;
}

int link(const char*, const char*) { return fail_with(EMLINK); }

// rename() replaces nothing on DOS: it fails when the new name exists.
int rename(const char* from, const char* to) {
  char name[dos::TRUE_NAME_SIZE];
  const bool named = dos::true_name(from, name);
  if (!dos::rename_file(from, to)) return fail_with(EACCES);
  if (named) forget_created(name);
  return 0;
}

// Grows the heap up to the stack's room. A heap that starts above that
// limit (data that the link let into it) grants nothing, rather than
// taking the limit's distance as a count that wrapped round.
void* sbrk(std::ptrdiff_t increment) {
  const std::uintptr_t limit = reinterpret_cast<std::uintptr_t>(__stack_limit);
  const std::uintptr_t now = reinterpret_cast<std::uintptr_t>(heap_end);
  if (increment > 0 && (now > limit || static_cast<std::uintptr_t>(increment) > limit - now)) {
    errno = ENOMEM;
    return reinterpret_cast<void*>(-1);
  }
  char* const previous = heap_end;
  heap_end += increment;
  if (heap_end > heap_high) heap_high = heap_end;
  return previous;
}

int getpid() { return 1; }

int kill(int, int) { return fail_with(EINVAL); }

}  // extern "C"
