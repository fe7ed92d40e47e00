#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "host.h"
#include "platform.h"

namespace host {

namespace {

// Sets `best` to the first name in byte order in `dir` that equals `name`
// ignoring case and passes `accept`, so that the choice is stable, or to
// empty when there is none; none in a directory that does not exist, nor in
// one that its permissions keep from being listed, as only names spelt
// exactly reach into it. False when `dir` cannot be read to its end: a read
// that fails is no end of the directory, and the names after it are
// unknown.
template <typename Accept>
bool first_spelling(const std::string& dir, const std::string& name, Accept accept,
                    std::string* best) {
  best->clear();
  DIR* d = opendir(dir.c_str());
  if (!d) return errno == ENOENT || errno == ENOTDIR || errno == EACCES;
  for (;;) {
    errno = 0;
    const dirent* e = readdir(d);
    if (!e) break;
    const std::string candidate = e->d_name;
    if (platform::same_ignoring_case(candidate, name) && (best->empty() || candidate < *best) &&
        accept(candidate))
      *best = candidate;
  }
  const bool complete = errno == 0;
  closedir(d);
  if (!complete) best->clear();
  return complete;
}

}  // namespace

bool other_case(const std::string& path, std::string* found) {
  found->clear();
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  const std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return true;
  std::string best;
  if (!first_spelling(dir, name, [](const std::string&) { return true; }, &best)) return false;
  if (!best.empty()) *found = prefix + best;
  return true;
}

std::string temporary_path(const std::string& path) { return path + ".lumpgrab-part"; }

bool existing_directory(const std::string& parent, const std::string& name, std::string* found) {
  const std::string prefix = parent.empty() ? "" : parent + "/";
  auto is_directory = [&](const std::string& entry) {
    struct stat st;
    return stat((prefix + entry).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  };
  if (is_directory(name)) {
    *found = name;
    return true;
  }
  return first_spelling(parent.empty() ? "." : parent, name, is_directory, found);
}

bool make_directory(const std::string& path, bool* created) {
  *created = false;
  if (mkdir(path.c_str(), 0777) == 0) {
    *created = true;
    return true;
  }
  struct stat st;
  return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool remove_directory(const std::string& path) { return rmdir(path.c_str()) == 0; }

bool replace_file(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace host
