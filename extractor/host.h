// The extractor's host layer: what only pakpeel does differently on each
// platform. What the programs share is in platform/platform.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace host {

// Sizes of the large buffers: the archive stream's buffer and the listing's
// blocks, and the blocks of 512 bytes an extraction reads at a time. A DOS
// program's code, data and stack share one 64 KiB segment, so there they
// are small.
#ifdef GLEANERY_DOS
constexpr std::size_t STREAM_BUFFER_SIZE = 4 * 1024;
constexpr std::size_t COPY_BLOCKS_PER_READ = 16;
#else
constexpr std::size_t STREAM_BUFFER_SIZE = 256 * 1024;
constexpr std::size_t COPY_BLOCKS_PER_READ = 1024;
#endif

// True when `stream` can seek: a file, not a pipe, a socket, a terminal or
// another device. Told by what its descriptor or handle is, not by trying a
// seek, so that the answer never depends on what the stream has read.
bool can_seek(std::FILE* stream);

}  // namespace host
