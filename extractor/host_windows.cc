#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <io.h>

#include <cstdio>

#include "host.h"

namespace host {

// Told by the handle's type: a file on disk, not a pipe or a character
// device (the console, NUL).
bool can_seek(std::FILE* stream) {
  return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)))) == FILE_TYPE_DISK;
}

void on_interrupt(int) {}

}  // namespace host
