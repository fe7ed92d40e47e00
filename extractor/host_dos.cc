#include <cstdio>

#include "dos.h"
#include "host.h"

namespace host {

// DOS reads '\' and a drive prefix in a file name as a path.
const char* local_file_name(const char* base_name) {
  const char* name = base_name;
  for (const char* at = base_name; *at != '\0'; ++at)
    if (*at == '\\' || *at == ':') name = at + 1;
  return name;
}

// DOS has no pipes: a file seeks, a device (CON, NUL) does not.
bool can_seek(std::FILE* stream) { return !dos::is_device(fileno(stream), nullptr); }

}  // namespace host
