// Preloaded into a program under test (LD_PRELOAD), this makes the stream
// reads of one byte of one file fail, as a disk whose sector there cannot
// be read would: every fread of a stream opened on the file
// READ_FAILS_FILE (the same file, however the program names it; a pipe's
// too) that asks for its byte at the offset READ_FAILS_AT delivers
// nothing, sets the stream's error indicator and errno EIO. Every other
// read goes through untouched, so the test names the byte, not the count
// or the size of the reads before. A program that takes such a read for
// the end of its file goes on as if the file ended there; one that checks
// ferror reports the error.

// Both of glibc's opening functions are replaced, so the headers must not
// make fopen a name for fopen64.
#undef _FILE_OFFSET_BITS
#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

using Open = std::FILE* (*)(const char*, const char*);
using Read = std::size_t (*)(void*, std::size_t, std::size_t, std::FILE*);
using Close = int (*)(std::FILE*);

// The stream open on the file, and the bytes read from it through fread,
// which tell a pipe's position.
std::FILE* failing = nullptr;
long long delivered = 0;

bool is_the_file(std::FILE* stream) {
  const char* path = std::getenv("READ_FAILS_FILE");
  struct stat named, opened;
  return path && stat(path, &named) == 0 && fstat(fileno(stream), &opened) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

std::FILE* opened(std::FILE* stream) {
  if (stream && is_the_file(stream)) {
    failing = stream;
    delivered = 0;
  }
  return stream;
}

}  // namespace

extern "C" std::FILE* fopen(const char* path, const char* mode) {
  static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "fopen"));
  return opened(real(path, mode));
}

extern "C" std::FILE* fopen64(const char* path, const char* mode) {
  static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "fopen64"));
  return opened(real(path, mode));
}

extern "C" int fclose(std::FILE* stream) {
  static const Close real = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "fclose"));
  if (stream == failing) failing = nullptr;
  return real(stream);
}

extern "C" std::size_t fread(void* into, std::size_t size, std::size_t count, std::FILE* stream) {
  static const Read real = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "fread"));
  const char* at = std::getenv("READ_FAILS_AT");
  if (stream != failing || !at) return real(into, size, count, stream);
  const int saved = errno;
  long long position = ftello64(stream);
  errno = saved;
  if (position < 0) position = delivered;
  const long long failing_at = std::atoll(at);
  if (position <= failing_at && failing_at < position + static_cast<long long>(size * count)) {
    // glibc keeps the error indicator as a flag of the stream.
    stream->_flags |= _IO_ERR_SEEN;
    errno = EIO;
    return 0;
  }
  const std::size_t got = real(into, size, count, stream);
  delivered += static_cast<long long>(got * size);
  return got;
}
