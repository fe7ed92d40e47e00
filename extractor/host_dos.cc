#include <cstdio>
#include <cstdlib>

#include "dos.h"
#include "host.h"

namespace host {

namespace {

// Ctrl-C or Ctrl-Break ends pakpeel with its failure status; a partly
// written member stays, as after a failed write. The registration also has
// the runtime watch the keyboard, so that the key ends a run whose output
// DOS does not check.
const bool registered = (dos::on_interrupt(nullptr, EXIT_FAILURE), true);

}  // namespace

// DOS has no pipes: a file seeks, a device (CON, NUL) does not.
bool can_seek(std::FILE* stream) { return !dos::is_device(fileno(stream), nullptr); }

}  // namespace host
