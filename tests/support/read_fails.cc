// Preloaded into a program under test (LD_PRELOAD), this makes its stream
// reads fail from the one that READ_FAILS_FROM counts (1 for the first
// fread of the process) on, as a disk or a network file system that stops
// answering would: each of them delivers nothing, sets the stream's error
// indicator and errno EIO. The reads before it go through untouched. A
// program that takes such a read for the end of its file goes on as if the
// file ended there; one that checks ferror reports the error.
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

using Read = std::size_t (*)(void*, std::size_t, std::size_t, std::FILE*);

long reads_done = 0;

}  // namespace

extern "C" std::size_t fread(void* into, std::size_t size, std::size_t count, std::FILE* stream) {
  static const Read real = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "fread"));
  const char* from = std::getenv("READ_FAILS_FROM");
  if (!from || ++reads_done < std::atol(from)) return real(into, size, count, stream);
  // glibc keeps the error indicator as a flag of the stream.
  stream->_flags |= _IO_ERR_SEEN;
  errno = EIO;
  return 0;
}
