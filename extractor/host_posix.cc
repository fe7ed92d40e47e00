#include <stdio.h>

#include <cstdio>

#include "host.h"

namespace host {

const char* local_file_name(const char* base_name) { return base_name; }

// Asked of the stream, not its descriptor, so that a stream in memory
// counts; a failed seek leaves what the stream has buffered in place.
bool can_seek(std::FILE* stream) { return fseeko(stream, 0, SEEK_CUR) == 0; }

}  // namespace host
