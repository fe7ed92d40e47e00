// End-to-end checks of pakpeel runs: both output streams, the exit status,
// and every file left in the scratch directory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "e2e.h"

namespace fx {

inline const std::string kPakpeelBanner = "PAKPEEL 1.01.\n";

inline const std::string kPakpeelUsage =
    "  Quake .PAK file extractor.\n"
    "\n"
    "  Usage: PAKPEEL [options] PACKFILE\n"
    "  Available options:\n"
    "    -l[v]      List contents of packfile (v: Verbose).\n"
    "    -x<file>   Extract specified file from packfile.\n"
    "\n"
    "  Written by the Gleanery developers.\n"
    "\n";

// Relative path -> contents.
using Files = std::map<std::string, std::string>;

struct PakpeelRun {
  std::string what;               // names the case in failure messages
  Files files;                    // written into a fresh directory first
  std::vector<std::string> args;  // after the program's path
  std::string out;                // standard output after the banner
  std::string err;
  int status = 0;
  Files written;                  // files the run creates or rewrites
};

// `files` as snapshot() shows them: with an entry for each parent directory.
inline std::map<std::string, std::string> as_snapshot(const Files& files) {
  std::map<std::string, std::string> entries(files.begin(), files.end());
  for (const auto& [path, contents] : files)
    for (std::size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1))
      entries[path.substr(0, slash)] = "<dir>";
  return entries;
}

// Runs pakpeel in `dir` with `args`.
inline RunResult run_pakpeel(const TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv{tool("pakpeel")};
  argv.insert(argv.end(), args.begin(), args.end());
  return run(dir.path(), argv);
}

// Links made in the scratch directory after its files, by link path.
struct PakpeelLinks {
  std::map<std::string, std::string> symbolic;  // -> its target, as written
  std::map<std::string, std::string> hard;      // -> an existing file
};

// Checks one run in a fresh directory: the output streams byte for byte, the
// status, and that the directory ends up holding exactly `files` overlaid
// with `written`, and the links unchanged.
inline void expect_pakpeel_run(const PakpeelRun& c, const PakpeelLinks& links = {}) {
  SCOPED_TRACE(c.what);
  TempDir dir;
  for (const auto& [path, contents] : c.files) write_file(dir / path, contents);
  for (const auto& [path, target] : links.symbolic)
    ASSERT_EQ(symlink(target.c_str(), (dir / path).c_str()), 0) << path;
  for (const auto& [path, existing] : links.hard)
    ASSERT_EQ(link((dir / existing).c_str(), (dir / path).c_str()), 0) << path;
  const RunResult result = run_pakpeel(dir, c.args);
  EXPECT_EQ(result.out, kPakpeelBanner + c.out);
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.signal, 0);
  Files expected = c.files;
  for (const auto& [path, contents] : c.written) expected[path] = contents;
  for (const auto& [path, existing] : links.hard) expected[path] = expected[existing];
  std::map<std::string, std::string> entries = as_snapshot(expected);
  for (const auto& [path, target] : links.symbolic) entries[path] = "-> " + target;
  EXPECT_EQ(snapshot(dir.path()), entries);
}

}  // namespace fx
