// Preloaded into a program under test (LD_PRELOAD), this makes every
// directory stream end with a read error (EIO) in place of its end, once it
// has delivered all its entries, as a failing file system or a 32-bit
// program's 64-bit inode number would. A program that takes that for the end
// of the directory behaves as without it; one that takes it for an error
// does not. The declarations are C's, by name: <dirent.h> may redirect
// readdir to readdir64, and both are replaced here.
#include <dlfcn.h>

#include <cerrno>

namespace {

using ReadDir = void* (*)(void*);

void* read_then_fail(const char* name, void* stream) {
  const ReadDir real = reinterpret_cast<ReadDir>(dlsym(RTLD_NEXT, name));
  const int saved = errno;
  errno = 0;
  void* entry = real(stream);
  if (entry)
    errno = saved;
  else if (errno == 0)
    errno = EIO;
  return entry;
}

}  // namespace

extern "C" void* readdir(void* stream) { return read_then_fail("readdir", stream); }
extern "C" void* readdir64(void* stream) { return read_then_fail("readdir64", stream); }
