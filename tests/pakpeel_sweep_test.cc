// pakpeel against damaged archives: every truncation of a small seed archive
// and seeded random mutations of its header and directory. Each archive is
// listed verbosely and each stored name extracted; every run must end with
// status 0 or 1 and a fixed message, extract exactly the archive's bytes, and
// write nothing but the member's file in the current directory.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "bytes.h"
#include "fixture_pack.h"
#include "pakpeel_run.h"

namespace {

// Sums in 32 bits, wrapping as the file formats' integers do.
std::int32_t wrapped(std::int32_t a, std::int64_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::string seed_archive() {
  return fx::make_pack({{"maps/e1m1.bsp", std::string(700, 'm')},
                        {"a/x", "first"},
                        {"b/x", "second"},
                        {"gfx/", "dir"},
                        {"sound/empty.wav", ""}});
}

struct Entry {
  std::string name;
  std::int32_t position;
  std::int32_t size;
};

// The directory as the archive's bytes hold it: every complete entry from
// the header's offset to the end of the file.
std::vector<Entry> directory_of(const std::string& archive) {
  std::vector<Entry> entries;
  const std::int32_t offset = fx::get_i32(archive, 4);
  if (offset < 0) return entries;
  for (std::size_t at = static_cast<std::size_t>(offset); at + fx::kPackEntrySize <= archive.size();
       at += fx::kPackEntrySize)
    entries.push_back({fx::field_text(archive.substr(at, fx::kPackNameSize)),
                       fx::get_i32(archive, at + 56), fx::get_i32(archive, at + 60)});
  return entries;
}

// The output file's name: after the last '/', and on Windows also after the
// last '\' or ':'.
std::string base_of(const std::string& name) {
  const std::string base = name.substr(name.rfind('/') + 1);
  return fx::windows() ? base.substr(base.find_last_of("\\:") + 1) : base;
}

// The file that a name creates: Windows drops trailing dots and spaces.
std::string on_disk(const std::string& name) {
  return fx::windows() ? name.substr(0, name.find_last_not_of(". ") + 1) : name;
}

bool is_pack(const std::string& archive) {
  return archive.size() >= fx::kPackHeaderSize && archive.compare(0, 4, "PACK") == 0;
}

void check_listing(const std::string& archive) {
  fx::TempDir outer;
  const std::string dir = outer / "cwd";
  fx::write_file(dir + "/a.pak", archive);
  const auto before = fx::snapshot(outer.path());

  const fx::RunResult r = fx::run(dir, {fx::tool("pakpeel"), "-lv", "a.pak"});
  ASSERT_EQ(r.signal, 0);
  EXPECT_EQ(fx::compare(before, fx::snapshot(outer.path())), "");
  if (!is_pack(archive)) {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "'a.pak' is not a Quake packfile!\n");
    return;
  }
  std::string listing = fx::kPakpeelBanner;
  for (const Entry& e : directory_of(archive)) {
    char line[128];
    std::snprintf(line, sizeof line, "  %9ld 0x%08lX ", static_cast<long>(e.size),
                  static_cast<unsigned long>(static_cast<std::uint32_t>(e.position)));
    listing += line + e.name + "\n";
  }
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, listing);
}

// Whether a file named `name` in the current directory is the archive
// "a.pak" itself (on Windows in any letter case, trailing dots dropped).
bool names_the_archive(const std::string& name) {
  std::string file = on_disk(name);
  if (fx::windows())
    for (char& c : file) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return file == "a.pak";
}

// The one message with which extracting `requested` must fail, worked out
// from the first entry it matches (`match`, or none); empty when the
// extraction must succeed.
std::string expected_error(const std::string& archive, const std::string& requested,
                           const Entry* match) {
  if (requested.empty()) return "No filename provided!\n";
  if (!match) return "File '" + requested + "' does not exist!\n";
  if (match->position < 0 || match->size < 0) return "Unexpected end of file!\n";
  const std::string base = base_of(match->name);
  if (base.empty() || base == "." || base == ".." || on_disk(base).empty() ||
      names_the_archive(base))
    return "Cannot open packfile '" + base + "'!\n";
  // An empty member reads nothing, wherever it is said to be.
  if (match->size > 0 &&
      std::int64_t{match->position} + match->size > static_cast<std::int64_t>(archive.size()))
    return "Unexpected end of file!\n";
  return "";
}

void check_extraction(const std::string& archive, const std::string& requested) {
  fx::TempDir outer;
  const std::string dir = outer / "cwd";
  fx::write_file(dir + "/a.pak", archive);
  auto before = fx::snapshot(outer.path());

  const fx::RunResult r = fx::run(dir, {fx::tool("pakpeel"), "-x" + requested, "a.pak"});
  ASSERT_EQ(r.signal, 0);
  auto after = fx::snapshot(outer.path());
  EXPECT_EQ(after["cwd/a.pak"], archive) << "the archive changed";

  const std::vector<Entry> entries = directory_of(archive);
  const Entry* match = nullptr;
  for (const Entry& e : entries)
    if (!match && (e.name == requested || base_of(e.name) == requested)) match = &e;
  const std::string error = expected_error(archive, requested, match);

  if (error.empty()) {
    const std::string output = base_of(match->name);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, fx::kPakpeelBanner + "File '" + match->name + "' extracted to '" + output + "'\n");
    EXPECT_EQ(r.err, "");
    before["cwd/" + on_disk(output)] =
        match->size > 0 ? archive.substr(static_cast<std::size_t>(match->position),
                                         static_cast<std::size_t>(match->size))
                        : "";
    EXPECT_EQ(fx::compare(before, after), "");
    return;
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, fx::kPakpeelBanner);
  EXPECT_EQ(r.err, error);
  // A short read may leave the complete blocks read before it; nothing else.
  const std::string left = match ? "cwd/" + on_disk(base_of(match->name)) : "";
  if (error == "Unexpected end of file!\n" && match && after.count(left) && !before.count(left)) {
    const std::string& partial = after[left];
    EXPECT_EQ(partial.size() % 512, 0u);
    if (!partial.empty()) {
      EXPECT_EQ(partial, archive.substr(static_cast<std::size_t>(match->position), partial.size()));
    }
    before[left] = partial;
  }
  EXPECT_EQ(fx::compare(before, after), "");
}

// Whether the Windows programs treat some name of the archive's directory
// otherwise than the POSIX ones: a '\' or ':' that cuts the base name, a
// trailing dot or space that the file's name drops, or a name that is the
// archive in another letter case.
bool differs_on_windows(const std::string& archive) {
  for (const Entry& e : directory_of(archive)) {
    if (e.name.find_first_of("\\:") != std::string::npos) return true;
    const std::string base = e.name.substr(e.name.rfind('/') + 1);
    if (!base.empty() && (base.back() == '.' || base.back() == ' ')) return true;
    std::string folded = base;
    for (char& c : folded) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (folded == "a.pak") return true;
  }
  return false;
}

void check_archive(const std::string& archive) {
  check_listing(archive);
  if (!is_pack(archive)) return;
  for (const Entry& e : directory_of(archive)) check_extraction(archive, e.name);
  check_extraction(archive, "x");
}

constexpr int kParts = 4;

class PakpeelSweep : public testing::TestWithParam<int> {};

TEST_P(PakpeelSweep, EveryTruncationOfAnArchive) {
  const std::string seed = seed_archive();
  // Under Wine every sweep_stride()-th length: the seed's names are plain.
  const auto stride = static_cast<std::size_t>(fx::sweep_stride());
  for (std::size_t length = static_cast<std::size_t>(GetParam()) * stride; length <= seed.size();
       length += kParts * stride) {
    SCOPED_TRACE("cut to " + std::to_string(length) + " bytes");
    check_archive(seed.substr(0, length));
    if (HasFailure()) return;
  }
}

TEST_P(PakpeelSweep, RandomMutationsOfHeaderAndDirectory) {
  const std::string seed = seed_archive();
  const auto directory = static_cast<std::size_t>(fx::get_i32(seed, 4));
  std::vector<std::size_t> fields = {4, 8};
  for (std::size_t at = directory; at < seed.size(); at += fx::kPackEntrySize) {
    fields.push_back(at + 56);
    fields.push_back(at + 60);
  }
  std::mt19937 rng(4000u + static_cast<unsigned>(GetParam()));
  const auto size = static_cast<std::int32_t>(seed.size());
  for (int run = 0; run < 120; ++run) {
    std::string archive = seed;
    for (int c = 1 + static_cast<int>(rng() % 3); c > 0; --c) {
      if (rng() % 3 == 0) {
        // A byte of a name, or of the magic.
        const std::size_t at = rng() % 4 == 0 ? rng() % 4 : directory + rng() % (seed.size() - directory);
        archive[at] = static_cast<char>("/\\:.\0aX"[rng() % 7]);
        continue;
      }
      const std::size_t at = fields[rng() % fields.size()];
      const std::int32_t old = fx::get_i32(archive, at);
      const std::int32_t values[] = {0, -1, INT32_MIN, INT32_MAX, size, size - 64, size - 1,
                                     512, 1024, wrapped(old, 1), wrapped(old, -1), wrapped(old, 64),
                                     static_cast<std::int32_t>(rng() % 2048)};
      fx::set_i32(archive, at, values[rng() % (sizeof values / sizeof values[0])]);
    }
    // Under Wine, every sweep_stride()-th run, and every run whose names
    // Windows reads otherwise.
    if (run % fx::sweep_stride() != 0 && !(fx::windows() && differs_on_windows(archive))) continue;
    SCOPED_TRACE("mutation run " + std::to_string(run));
    check_archive(archive);
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Parts, PakpeelSweep, testing::Range(0, kParts));

}  // namespace
