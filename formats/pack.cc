/*
 * Decodes the PACK header and directory entries from raw bytes and streams a directory in batches.
 * start_directory_walk resets the walk's state, bounds it by the archive size and moves the stream
 * to the first entry; read_next_entry then refills the batch when it is used up and decodes one
 * entry per call. Refills read on from where the stream stands, so nothing else may move it during
 * a walk.
 */
#include "pack.h"

#include <cstring>

#include "little_endian.h"
#include "platform.h"

PackHeader decode_pack_header(const unsigned char* bytes) {
  PackHeader header;
  std::memcpy(header.magic, bytes, PACK_MAGIC_SIZE);
  header.directory_offset = read_le32(bytes + PACK_HEADER_DIRECTORY_OFFSET_AT);
  header.directory_length = read_le32(bytes + PACK_HEADER_DIRECTORY_LENGTH_AT);
  return header;
}

bool has_pack_magic(const PackHeader& header) {
  return std::memcmp(header.magic, PACK_MAGIC, PACK_MAGIC_SIZE) == 0;
}

void decode_pack_entry(const unsigned char* bytes, PackDirEntry* entry) {
  // The search stops at the field's end, so a name without a NUL gives length 56 and its
  // terminator goes to name[56], the extra byte of the array.
  const void* nul = std::memchr(bytes, '\0', PACK_NAME_SIZE);
  const std::size_t length =
      nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - bytes) : PACK_NAME_SIZE;
  std::memcpy(entry->name, bytes, length);
  entry->name[length] = '\0';
  entry->name_length = length;
  entry->position = read_le32(bytes + PACK_ENTRY_POSITION_AT);
  entry->size = read_le32(bytes + PACK_ENTRY_SIZE_AT);
}

MoveResult move_to(std::FILE* archive, bool seekable, std::int64_t at, std::int32_t position) {
  if (seekable) {
    // A position at or past the end of a file is no error: the first read
    // comes up short. A failed seek leaves the stream anywhere, so nothing
    // may be read from it as if it stood at the position.
    return std::fseek(archive, position, SEEK_SET) == 0 ? MOVED : SEEK_FAILED;
  }
  if (position < at) return ALREADY_READ;
  unsigned char dropped[4096];
  // With `at` 12 and `position` 5000, 4988 bytes are dropped: one read of 4096, then one of 892.
  // Equal positions read nothing.
  for (std::int64_t left = position - at; left > 0;) {
    const std::size_t wanted =
        left < static_cast<std::int64_t>(sizeof dropped) ? static_cast<std::size_t>(left)
                                                         : sizeof dropped;
    if (std::fread(dropped, 1, wanted, archive) < wanted)
      return std::ferror(archive) ? READ_FAILED : MOVED;
    left -= static_cast<std::int64_t>(wanted);
  }
  return MOVED;
}

bool start_directory_walk(DirectoryWalk* walk, std::FILE* archive, bool seekable,
                          std::int32_t directory_offset, std::int64_t archive_size) {
  walk->archive = archive;
  // Equal counters mark the batch as used up, so the first read_next_entry call fills it.
  walk->batch_count = 0;
  walk->next = 0;
  walk->at_end = directory_offset < 0;
  walk->read_failed = false;
  // Of an archive whose size is unknown, as many entries as it holds.
  walk->entries_left = INT64_MAX;
  walk->position = directory_offset;
  if (walk->at_end) return false;
  // Division drops a partial last entry: size 1000 and offset 800 leave 200 bytes, hence 3
  // entries. A bound of 0 still starts the walk, and the first read_next_entry call returns false.
  if (archive_size >= 0)
    walk->entries_left =
        archive_size > directory_offset
            ? (archive_size - directory_offset) / static_cast<std::int64_t>(PACK_ENTRY_SIZE)
            : 0;
  const MoveResult moved =
      move_to(archive, seekable, static_cast<std::int64_t>(PACK_HEADER_SIZE), directory_offset);
  walk->read_failed = moved == READ_FAILED;
  walk->at_end = moved != MOVED;
  return !walk->at_end;
}

bool read_next_entry(DirectoryWalk* walk, PackDirEntry* entry) {
  if (walk->next == walk->batch_count) {
    if (walk->at_end) return false;
    std::size_t wanted = walk->batch_capacity;
    if (walk->entries_left < static_cast<std::int64_t>(wanted))
      wanted = static_cast<std::size_t>(walk->entries_left);
    walk->batch_count = std::fread(walk->batch, PACK_ENTRY_SIZE, wanted, walk->archive);
    walk->next = 0;
    walk->entries_left -= static_cast<std::int64_t>(walk->batch_count);
    walk->position += static_cast<std::int64_t>(walk->batch_count * PACK_ENTRY_SIZE);
    // This may be set while the batch still holds entries. They are handed out first, because
    // at_end is looked at only once `next` has reached batch_count.
    walk->at_end = walk->batch_count < wanted || walk->entries_left == 0;
    // A short read is the end of the directory only where the file ended.
    walk->read_failed = walk->batch_count < wanted && std::ferror(walk->archive);
    if (walk->read_failed) return false;
    if (walk->batch_count == 0) return false;
  }
  decode_pack_entry(walk->batch + PACK_ENTRY_SIZE * walk->next++, entry);
  return true;
}

const char* base_name(const char* name) { return platform::last_level(name); }

// An entry "maps/a.bsp" matches both "a.bsp" and "maps/a.bsp", but not "A.bsp".
bool entry_matches(const PackDirEntry& entry, const char* requested_name) {
  return std::strcmp(base_name(entry.name), requested_name) == 0 ||
         std::strcmp(entry.name, requested_name) == 0;
}
