// The extractor's host layer: what only pakpeel does differently on each
// platform. What the programs share is in platform/platform.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform.h"

namespace host {

// pakpeel's memory budget: every buffer it keeps for the run, in bytes, on
// MS-DOS and elsewhere, each with why it is that large. On DOS, where code,
// data, heap and stack share one 64 KiB segment, they are small, and the
// link fails where the heap would keep less than its room
// (platform/dos/link.ld); pakpeel -x still moves a member faster than a
// plain copy of 2 KiB blocks there (bench/dos). Elsewhere large blocks save
// system calls. Standard output into a file and the member's file are
// unbuffered: pakpeel writes them in blocks of its own.
//
// The archive stream: the header's and the directory's small reads come
// out of it, and a member's reads go through it.
constexpr std::size_t ARCHIVE_BUFFER_SIZE = platform::ON_DOS ? 4 * 1024 : 256 * 1024;
// The listing, put together by hand and written a block at a time: a
// write per some 60 lines on DOS.
constexpr std::size_t LISTING_BLOCK_SIZE = platform::ON_DOS ? 4 * 1024 : 256 * 1024;
// Blocks of 512 bytes an extraction reads, and then writes, at a time: on
// DOS 8 KiB, a write per four of a plain copy's; elsewhere 512 KiB, large
// enough that the system calls cost little next to the copying, small
// enough to keep the memory flat.
constexpr std::size_t COPY_BLOCKS_PER_READ = platform::ON_DOS ? 16 : 1024;
// Directory entries of 64 bytes read at a time by the run's one walk over
// the directory, listing or extracting: a read per 64 members, whatever
// the number of members.
constexpr std::size_t DIRECTORY_BATCH = 64;

// True when `stream` can seek: a file, not a pipe, a socket, a terminal or
// another device. Told by what its descriptor or handle is, not by trying a
// seek, so that the answer never depends on what the stream has read.
bool can_seek(std::FILE* stream);

// On MS-DOS, where the runtime asks the program what Ctrl-C does: the run
// ends with `status`, and a partly written member stays, as after a failed
// write. Elsewhere the system's own handling stands.
void on_interrupt(int status);

}  // namespace host
