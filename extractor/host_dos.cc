#include <cstdio>

#include "dos.h"
#include "host.h"

namespace host {

// DOS has no pipes: a file seeks, a device (CON, NUL) does not.
bool can_seek(std::FILE* stream) { return !dos::is_device(fileno(stream), nullptr); }

// Nothing to clean up. The registration also has the runtime watch the
// keyboard, so that the key ends a run whose output DOS does not check.
void on_interrupt(int status) { dos::on_interrupt(nullptr, status); }

}  // namespace host
