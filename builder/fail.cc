// texglean's one way to end a run on an error: the function that finds it
// calls fail, which prints the message and ends the process.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "texglean.h"

void fail(int status, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::exit(status);
}
