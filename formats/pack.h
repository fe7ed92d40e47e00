// The PACK archive as pakpeel and lumpgrab read it, and the walk over its
// directory that pakpeel takes.
//
// Every integer is a 32-bit two's-complement little-endian value; offsets
// count from the start of the file.
//
// Header, PACK_HEADER_SIZE bytes at offset 0:
//   offset  size  field
//        0     4  magic              "PACK", no terminator
//        4     4  directory_offset   file offset of the first directory entry
//        8     4  directory_length   length of the directory in bytes
//
// Directory: entries of PACK_ENTRY_SIZE bytes each from directory_offset.
// The two programs count them differently. pakpeel never uses
// directory_length: its walk reads entries to the end of the file (as it
// was when opened). lumpgrab reads directory_length / PACK_ENTRY_SIZE
// entries, and refuses an archive whose directory, by that length, runs
// past the end of the file. Either drops a partial entry at the end.
//   offset  size  field
//        0    56  name               member path, levels separated by '/',
//                                    NUL-terminated unless all 56 bytes are used
//       56     4  position           file offset of the member's first byte
//       60     4  size               length of the member in bytes
//
// The decoding functions work on byte buffers and never end the process, so
// they can be driven directly with arbitrary bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr std::size_t INT32_SIZE = 4;

constexpr std::size_t PACK_MAGIC_SIZE = 4;
constexpr unsigned char PACK_MAGIC[PACK_MAGIC_SIZE] = {'P', 'A', 'C', 'K'};
constexpr std::size_t PACK_HEADER_DIRECTORY_OFFSET_AT = 4;
constexpr std::size_t PACK_HEADER_DIRECTORY_LENGTH_AT = 8;
constexpr std::size_t PACK_HEADER_SIZE = PACK_HEADER_DIRECTORY_LENGTH_AT + INT32_SIZE;

constexpr std::size_t PACK_NAME_SIZE = 56;
constexpr std::size_t PACK_ENTRY_POSITION_AT = 56;
constexpr std::size_t PACK_ENTRY_SIZE_AT = 60;
constexpr std::size_t PACK_ENTRY_SIZE = PACK_ENTRY_SIZE_AT + INT32_SIZE;

struct PackHeader {
  unsigned char magic[PACK_MAGIC_SIZE];
  std::int32_t directory_offset;
  std::int32_t directory_length;
};

struct PackDirEntry {
  // The stored name up to its NUL, or all 56 bytes when it has none; always
  // terminated here.
  char name[PACK_NAME_SIZE + 1];
  std::size_t name_length;
  std::int32_t position;
  std::int32_t size;
};

// Decodes PACK_HEADER_SIZE bytes.
PackHeader decode_pack_header(const unsigned char* bytes);

// True when the header starts with the magic "PACK" (case-sensitive).
bool has_pack_magic(const PackHeader& header);

// Decodes PACK_ENTRY_SIZE bytes into `entry`.
void decode_pack_entry(const unsigned char* bytes, PackDirEntry* entry);

// The walk over the directory: complete entries in directory order, from the
// header's offset to the end of the file, read a batch at a time through the
// archive's buffered stream into the caller's memory. Memory does not depend
// on the number of members.
//
// Where the archive's size at open is known, the walk ends there, so that
// anything written to the file since (a listing appended to the archive
// itself) is never read back as entries. Otherwise it reads to the end of
// the stream.
struct DirectoryWalk {
  std::FILE* archive;
  // Room for `batch_capacity` entries of PACK_ENTRY_SIZE bytes, which the
  // caller gives before the walk starts.
  unsigned char* batch;
  std::size_t batch_capacity;
  std::size_t batch_count;    // complete entries in the batch
  std::size_t next;           // the next of them to hand out
  bool at_end;                // the last read came up short, or reached the bound
  bool read_failed;           // a read came up short through an error, not the end
  std::int64_t entries_left;  // entries before the size at open still to be read
                              // (INT64_MAX when that size is unknown)
  std::int64_t position;      // where the archive stands: past the entries read
};

// What move_to() achieved.
enum MoveResult {
  MOVED,         // the archive stands at the position, or at its end before it
  ALREADY_READ,  // it cannot seek, and the position lies in bytes already read
  SEEK_FAILED,   // the seek failed: where the archive stands is unknown
  READ_FAILED,   // reading on failed: the archive could not be read
};

// Moves `archive` from `at`, where it stands, to `position`: by a seek when
// `seekable`, otherwise (a pipe) by reading on and dropping the bytes in
// between. Bytes that run out on the way are no error: the next read there
// comes up short. A read that fails on the way is.
MoveResult move_to(std::FILE* archive, bool seekable, std::int64_t at, std::int32_t position);

// Positions `archive`, which stands right after its header, at the start
// of its directory; `seekable` tells whether it can seek, `archive_size` is
// its size at open, or -1 when unknown. False when the directory is empty
// whatever the file holds (a negative offset), or cannot be reached (it
// starts within the header of an archive that cannot seek, or the seek to it
// failed, or reading on to it failed: then `read_failed` is set).
bool start_directory_walk(DirectoryWalk* walk, std::FILE* archive, bool seekable,
                          std::int32_t directory_offset, std::int64_t archive_size);

// Hands out the next complete entry. False at the end of the directory: a
// read delivered no further complete entry (a partial one is dropped), or
// the archive's size at open is reached. Also false when a read failed
// rather than reached the end of the file: then `read_failed` is set, and
// the walk has not seen the whole directory.
bool read_next_entry(DirectoryWalk* walk, PackDirEntry* entry);

// The member's file name: its last level (platform::last_level), what
// follows the last '/' of `name` and, where the host reads '\' and ':' in
// a file name as a path, the last of those too; all of it when it has none,
// empty when it ends with one. Points into `name`.
const char* base_name(const char* name);

// True when `requested_name` equals the entry's base name or its whole name,
// as whole texts, byte for byte.
bool entry_matches(const PackDirEntry& entry, const char* requested_name);
