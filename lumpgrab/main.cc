// lumpgrab: extracts one member of a PACK archive to the same relative path
// below the current directory.
//
//   lumpgrab PACKFILE -e PATH
//
// The archive is decoded by the PACK records of formats/pack.h, which
// documents their layout.
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host.h"
#include "pack.h"
#include "platform.h"

namespace {

constexpr std::size_t COPY_BLOCK_SIZE = host::COPY_BLOCK_SIZE;

constexpr int FAILURE = 1;

const char USAGE[] =
    "usage: lumpgrab PACKFILE -e PATH\n"
    "Extracts the member PATH of the PACK archive PACKFILE to PATH below the\n"
    "current directory. Letter case is ignored in the member's name and in the\n"
    "last level of PACKFILE.\n";

// lumpgrab's one way to end a run on an error: the function that finds it
// removes what it has created and calls fail, which reports the error on
// standard error and ends the process.
[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "lumpgrab: %s\n", message.c_str());
  std::exit(FAILURE);
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// The directory that holds `path`: "." for a bare name.
std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash == 0 ? 1 : slash);
}

// Owns an open stream and closes it when it goes.
class File {
 public:
  explicit File(std::FILE* stream = nullptr) : stream_(stream) {}
  ~File() {
    if (stream_) std::fclose(stream_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  std::FILE* get() const { return stream_; }
  void reset(std::FILE* stream) {
    if (stream_) std::fclose(stream_);
    stream_ = stream;
  }
  // Closes the stream now; false when closing reports an error.
  bool close() {
    std::FILE* stream = stream_;
    stream_ = nullptr;
    // The flush is checked on its own, as not every C runtime's fclose
    // reports a failed final write.
    const bool flushed = std::fflush(stream) == 0;
    return std::fclose(stream) == 0 && flushed;
  }

 private:
  std::FILE* stream_;
};

// Why `path` does not name a file strictly below the current directory, as
// the part of the message after "refused 'PATH': "; empty when it does. A
// member's path has relative, '/'-separated levels. A '\' is a character of
// the name, which DOS and Windows would read as a separator all the same. A
// ':' would make a drive prefix there or, on Windows, a file stream. An
// empty, "." or ".." level leaves the current directory or names none of
// its files. A level that names a device (on DOS and Windows, where "nul"
// or "con" is no file) is refused as what it is. A '\' anywhere is named
// first, then a ':'; after those the first level at fault gives the reason.
std::string refusal(const std::string& path) {
  constexpr char LEAVES[] = "it must stay below the current directory";
  if (path.find('\\') != std::string::npos) return "a member's path separates its levels with '/'";
  if (path.find(':') != std::string::npos) return LEAVES;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    const std::string level =
        path.substr(start, slash == std::string::npos ? slash : slash - start);
    if (level.empty() || level == "." || level == "..") return LEAVES;
    if (platform::is_device_name(level.c_str())) return quoted(level) + " names a device";
    if (slash == std::string::npos) return "";
    start = slash + 1;
  }
}

// Sets `found` to the name of an existing file whose path differs from
// `path` only in the letter case of its last level, the first in byte order
// (platform::spellings), or to empty when there is none. False when reading
// the directory that holds it fails: then nothing was found.
bool other_case(const std::string& path, std::string* found) {
  found->clear();
  const std::size_t slash = path.rfind('/');
  const std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = path.substr(prefix.size());
  if (name.empty()) return true;
  std::vector<std::string> names;
  if (!platform::spellings(directory_of(path), name, &names)) return false;
  if (!names.empty()) *found = prefix + names.front();
  return true;
}

// Sets `found` to the name of an existing directory in `parent` (empty for
// the current directory) that equals `name` ignoring letter case: `name`
// itself when it is a directory, else the first such name in byte order
// (platform::spellings). Other files do not count. Empty when there is none.
// False when `parent` has to be read and reading it fails: then nothing was
// found.
bool existing_directory(const std::string& parent, const std::string& name, std::string* found) {
  found->clear();
  const std::string prefix = parent.empty() ? "" : parent + "/";
  if (host::is_directory(prefix + name)) {
    *found = name;
    return true;
  }
  std::vector<std::string> names;
  if (!platform::spellings(parent, name, &names)) return false;
  for (const std::string& spelling : names)
    if (host::is_directory(prefix + spelling)) {
      *found = spelling;
      break;
    }
  return true;
}

// Refuses a path of which a level would reach a file or directory under
// another name (platform::is_alias): a short name on Windows, a name that
// DOS cuts to 8.3. Asked before anything is created, of each level in turn.
void refuse_alias(const std::string& path) {
  for (std::size_t end = path.find('/');; end = path.find('/', end + 1)) {
    const std::string leading = path.substr(0, end);
    if (platform::is_alias(leading.c_str())) {
      const std::string level = platform::last_level(leading.c_str());
      fail("refused " + quoted(path) + ": " + quoted(level) + " would reach a " +
           (end == std::string::npos ? "file" : "directory") + " of another name");
    }
    if (end == std::string::npos) return;
  }
}

// Opens the pack by the name given, or else by the name on disk that
// differs from it only in the letter case of its last level. An exact name
// that exists but cannot be opened is not passed over for another.
void open_pack(const std::string& given, File* pack, std::string* name) {
  errno = 0;
  pack->reset(std::fopen(given.c_str(), "rb"));
  if (pack->get()) {
    *name = given;
    return;
  }
  if (errno != ENOENT) fail("cannot open " + quoted(given));
  if (!other_case(given, name)) fail("cannot read directory " + quoted(directory_of(given)));
  if (name->empty()) fail("cannot find " + quoted(given));
  pack->reset(std::fopen(name->c_str(), "rb"));
  if (!pack->get()) fail("cannot open " + quoted(*name));
}

struct Member {
  std::int32_t position = 0;
  std::int32_t size = 0;
};

// Looks through the directory for the first entry named `path` in any
// letter case and sets `member` to it; false when there is none.
bool find_member(std::FILE* pack, const std::string& pack_name, const std::string& path,
                 Member* member) {
  const std::int64_t file_size = platform::file_size(pack);
  if (file_size < 0) fail("cannot read " + quoted(pack_name));

  unsigned char header_bytes[PACK_HEADER_SIZE];
  const std::size_t got = std::fread(header_bytes, 1, PACK_HEADER_SIZE, pack);
  if (got != PACK_HEADER_SIZE && std::ferror(pack)) fail("cannot read " + quoted(pack_name));
  if (got != PACK_HEADER_SIZE) fail(quoted(pack_name) + " is not a PACK archive");
  const PackHeader header = decode_pack_header(header_bytes);
  if (!has_pack_magic(header)) fail(quoted(pack_name) + " is not a PACK archive");

  const std::int32_t directory_offset = header.directory_offset;
  const std::int32_t directory_length = header.directory_length;
  if (directory_offset < 0 || directory_length < 0 ||
      std::int64_t{directory_offset} + directory_length > file_size)
    fail("the directory of " + quoted(pack_name) + " lies outside the file");
  if (std::fseek(pack, directory_offset, SEEK_SET) != 0) fail("cannot read " + quoted(pack_name));

  // The directory's length gives the number of entries (see pack.h); a
  // trailing part of an entry in it is ignored.
  const std::size_t entry_count = static_cast<std::size_t>(directory_length) / PACK_ENTRY_SIZE;
  for (std::size_t i = 0; i < entry_count; ++i) {
    unsigned char bytes[PACK_ENTRY_SIZE];
    if (std::fread(bytes, 1, PACK_ENTRY_SIZE, pack) != PACK_ENTRY_SIZE)
      fail("cannot read " + quoted(pack_name));
    PackDirEntry entry;
    decode_pack_entry(bytes, &entry);
    // A name that fills its bytes without a terminator matches nothing.
    if (entry.name_length == PACK_NAME_SIZE) continue;
    if (!platform::same_ignoring_case(entry.name, path)) continue;
    member->position = entry.position;
    member->size = entry.size;
    if (member->position < 0 || member->size < 0)
      fail("member " + quoted(path) + " has a negative position or size");
    if (std::int64_t{member->position} + member->size > file_size)
      fail("member " + quoted(path) + " runs past the end of " + quoted(pack_name));
    return true;
  }
  return false;
}

// How the walk to a member's file ended: every directory found or made, or
// stopped at one that could not be read or made.
enum class Parents { READY, UNREADABLE, NOT_MADE };

// Finds each directory leading to `path`, level by level. An existing
// directory whose name differs from a level only in letter case is taken as
// it is (a game copied from a CD holds MAPS/); a level with no such
// directory stays as `path` spells it, and with `created` given it is made
// and recorded there (outermost first). Sets `on_disk` to `path` with its
// directories so taken. A directory that has to be read for another
// spelling and cannot be stops the walk, as one that cannot be made does;
// `failed` names it.
Parents make_parents(const std::string& path, std::string* on_disk,
                     std::vector<std::string>* created, std::string* failed) {
  std::string parent;
  std::size_t start = 0;
  for (std::size_t slash = path.find('/'); slash != std::string::npos;
       slash = path.find('/', start)) {
    const std::string level = path.substr(start, slash - start);
    std::string existing;
    if (!existing_directory(parent, level, &existing)) {
      *failed = parent.empty() ? "." : parent;
      return Parents::UNREADABLE;
    }
    const std::string dir =
        (parent.empty() ? "" : parent + "/") + (existing.empty() ? level : existing);
    if (existing.empty() && created) {
      bool made = false;
      if (!host::make_directory(dir, &made)) {
        *failed = dir;
        return Parents::NOT_MADE;
      }
      if (made) created->push_back(dir);
    }
    parent = dir;
    start = slash + 1;
  }
  *on_disk = (parent.empty() ? "" : parent + "/") + path.substr(start);
  return Parents::READY;
}

// The file that extracting `path` writes, found without making anything:
// below a directory that does not exist yet no file is found. False when a
// directory on the way cannot be read; `failed` names it.
bool file_on_disk(const std::string& path, std::string* on_disk, std::string* failed) {
  return make_parents(path, on_disk, nullptr, failed) == Parents::READY;
}

// Refuses a member whose file, or the temporary file it is first written
// to, is the pack itself: writing there would empty the pack or rename
// another file over it.
void refuse_own_pack(std::FILE* pack, const std::string& path) {
  std::string target;
  std::string unreadable;
  if (!file_on_disk(path, &target, &unreadable))
    fail("cannot read directory " + quoted(unreadable));
  if (platform::is_same_file(pack, target.c_str()))
    fail("refused " + quoted(path) + ": it is the archive itself");
  const std::string temporary = host::temporary_path(target, 0);
  if (platform::is_same_file(pack, temporary.c_str()))
    fail("refused " + quoted(path) + ": its temporary file " + quoted(temporary) +
         " is the archive");
}

void remove_directories(const std::vector<std::string>& created) {
  for (auto dir = created.rbegin(); dir != created.rend(); ++dir) host::remove_directory(*dir);
}

enum class CopyResult { DONE, READ_FAILED, WRITE_FAILED };

// Copies `size` bytes from the pack's current position to `out`, one block
// at a time, and closes `out`.
CopyResult copy_and_close(std::FILE* pack, File* out, std::int32_t size) {
  char block[COPY_BLOCK_SIZE];
  std::size_t left = static_cast<std::size_t>(size);
  while (left > 0) {
    const std::size_t chunk = left < COPY_BLOCK_SIZE ? left : COPY_BLOCK_SIZE;
    if (std::fread(block, 1, chunk, pack) != chunk) return CopyResult::READ_FAILED;
    if (std::fwrite(block, 1, chunk, out->get()) != chunk) return CopyResult::WRITE_FAILED;
    left -= chunk;
  }
  // Closing writes out what is still buffered and reports if that fails.
  return out->close() ? CopyResult::DONE : CopyResult::WRITE_FAILED;
}

// Opens a new file `path` for writing in binary, created by this call and
// by no other (host::create_new): null when it cannot, with errno EEXIST
// when something of that name exists already. On DOS a name that a
// driver's device holds opens that device instead (host::device_holding),
// for platform::is_device to tell.
std::FILE* create_new_file(const std::string& path) {
  const int descriptor = host::create_new(path);
  if (descriptor < 0 && errno == EEXIST) {
    std::FILE* const device = host::device_holding(path);
    errno = EEXIST;
    return device;
  }
  if (descriptor < 0) return nullptr;
  std::FILE* const stream = fdopen(descriptor, "wb");
  if (!stream) {
    close(descriptor);
    unlink(path.c_str());
  }
  return stream;
}

// Creates the temporary file for `target`, open in `out`, under the first
// of its names (host::temporary_path) that nothing holds yet and that is not
// `target` itself, so that no file, the target least of all, is ever
// emptied or renamed away by the temporary's writing. False when none could
// be created.
bool create_temporary(const std::string& target, std::string* temporary, File* out) {
  for (int attempt = 0; !(*temporary = host::temporary_path(target, attempt)).empty(); ++attempt) {
    if (platform::same_ignoring_case(*temporary, target)) continue;
    errno = 0;
    out->reset(create_new_file(*temporary));
    if (out->get()) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

// Writes the member to a temporary file beside `path` and renames it into
// place, so that `path` only ever holds the complete member.
void write_member(std::FILE* pack, const std::string& pack_name, const Member& member,
                  const std::string& path) {
  if (std::fseek(pack, member.position, SEEK_SET) != 0) fail("cannot read " + quoted(pack_name));

  std::vector<std::string> created;
  std::string failed_dir;
  std::string on_disk;
  const Parents parents = make_parents(path, &on_disk, &created, &failed_dir);
  if (parents != Parents::READY) {
    remove_directories(created);
    fail((parents == Parents::UNREADABLE ? "cannot read directory " : "cannot create directory ") +
         quoted(failed_dir));
  }

  std::string temporary;
  File out;
  const bool opened = create_temporary(on_disk, &temporary, &out);
  // A name that a DOS driver took for its device opened that device, not a
  // file (the temporary shares the member's name before its extension):
  // refused as the fixed device names are, and nothing is written to it.
  if (opened && platform::is_device(out.get())) {
    out.reset(nullptr);
    remove_directories(created);
    fail("refused " + quoted(path) + ": " + quoted(platform::last_level(path.c_str())) +
         " names a device");
  }
  CopyResult result = CopyResult::WRITE_FAILED;
  if (opened) {
    result = copy_and_close(pack, &out, member.size);
    out.reset(nullptr);
    if (result == CopyResult::DONE && !host::replace_file(temporary, on_disk))
      result = CopyResult::WRITE_FAILED;
    if (result != CopyResult::DONE) std::remove(temporary.c_str());
  }
  if (result == CopyResult::DONE) return;

  remove_directories(created);
  if (result == CopyResult::READ_FAILED) fail("cannot read " + quoted(pack_name));
  fail("cannot write " + quoted(path));
}

}  // namespace

int main(int argc, char** argv) {
  // On MS-DOS Ctrl-C deletes the temporary file.
  host::on_interrupt(FAILURE);
  platform::guard_standard_descriptors();
  if (argc != 4 || std::strcmp(argv[2], "-e") != 0) {
    std::fputs(USAGE, stderr);
    return FAILURE;
  }
  const std::string pack_arg = argv[1];
  const std::string path = argv[3];
  if (const std::string reason = refusal(path); !reason.empty())
    fail("refused " + quoted(path) + ": " + reason);

  File pack;
  std::string pack_name;
  open_pack(pack_arg, &pack, &pack_name);

  Member member;
  if (!find_member(pack.get(), pack_name, path, &member))
    fail("no member " + quoted(path) + " in " + quoted(pack_name));
  refuse_own_pack(pack.get(), path);
  refuse_alias(path);

  write_member(pack.get(), pack_name, member, path);
  std::printf("Extracted %s (%ld bytes)\n", quoted(path).c_str(), static_cast<long>(member.size));
  return 0;
}
