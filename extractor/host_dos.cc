#include <cstdio>

#include "dos.h"
#include "host.h"

namespace host {

// DOS has no pipes: a file seeks, a device (CON, NUL) does not.
bool can_seek(std::FILE* stream) { return !dos::is_device(fileno(stream), nullptr); }

}  // namespace host
