#include <stdio.h>
#include <sys/stat.h>

#include <cstdio>

#include "host.h"

namespace host {

// A regular file or a block device: what lseek moves on, as it cannot on a
// pipe, a socket or a terminal.
bool can_seek(std::FILE* stream) {
  struct stat st;
  return fstat(fileno(stream), &st) == 0 && (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode));
}

void on_interrupt(int) {}

}  // namespace host
