#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <io.h>

#include <cstdio>

#include "host.h"

namespace host {

const char* local_file_name(const char* base_name) {
  const char* name = base_name;
  for (const char* at = base_name; *at != '\0'; ++at)
    if (*at == '\\' || *at == ':') name = at + 1;
  return name;
}

// Told by the handle's type: a file on disk, not a pipe or a character
// device (the console, NUL).
bool can_seek(std::FILE* stream) {
  return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)))) == FILE_TYPE_DISK;
}

}  // namespace host
