// PAKPEEL: lists the members of a PACK archive or extracts one of them.
// The operations report every failure through report_error (report.h),
// which ends the process; none of them returns an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "pack.h"

// The open archive as the operations read it.
struct Archive {
  const char* path;  // as given on the command line
  std::FILE* stream;
  std::int32_t directory_offset;
  // Its size when it was opened, or -1 when that cannot be told (not a
  // regular file).
  std::int64_t size_at_open;
  // Whether it can seek (a file, not a pipe), decided when it was opened.
  bool seekable;
  // The walk over its directory. A run makes one, listing or extracting,
  // and its batch is large for DOS's 64 KiB: there is one for the run.
  DirectoryWalk* walk;
};

// Lists the directory on standard output; verbose when `option_text` starts
// with 'v'. Names are shown as put_name() does with `for_terminal`.
void list_directory(const Archive& archive, const char* option_text, bool for_terminal);

// Copies the first member whose base name or whole name equals
// `requested_name` into a file of the current directory named by its base
// name, then reports it on standard output, with the names shown as
// put_name() does with `for_terminal`.
void extract_member(const Archive& archive, const char* requested_name, bool for_terminal);
