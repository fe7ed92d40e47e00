// What the C++ library needs of a program built without exceptions and
// without libstdc++'s compiled part: allocation, static destructors and the
// failure hooks of its headers. Its templates (std::string's members among
// them) are instantiated where they are used (include/bits/os_defines.h).
#include <cstdio>
#include <cstdlib>
#include <new>

#include "dos.h"

namespace {

// What would have been an exception ends the program: there is no one to
// catch it.
[[noreturn]] void stop(const char* what) {
  std::fputs(what, stderr);
  std::fputs("\n", stderr);
  std::exit(EXIT_FAILURE);
}

}  // namespace

extern "C" {
void* __dso_handle = &__dso_handle;
}

void* operator new(std::size_t size) {
  void* block = std::malloc(size ? size : 1);
  if (!block) dos::out_of_memory();
  return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace std {
void __throw_bad_alloc() { dos::out_of_memory(); }
void __throw_bad_array_new_length() { dos::out_of_memory(); }
void __throw_length_error(const char*) { dos::out_of_memory(); }
void __throw_logic_error(const char* what) { stop(what); }
void __throw_out_of_range(const char* what) { stop(what); }
void __throw_out_of_range_fmt(const char* what, ...) { stop(what); }
void __throw_invalid_argument(const char* what) { stop(what); }
}  // namespace std
