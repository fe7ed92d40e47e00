// texglean against damaged maps: every truncation of small seed maps and
// thousands of seeded random mutations of their headers and texture tables.
// Whatever the map holds, the run must end with status 0 and a well-formed
// WAD made of the map's own bytes, or with status 7 and no lump of the
// damaged texture; never a crash, and no stray file.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "bytes.h"
#include "texglean_support.h"

namespace {

// Sums in 32 bits, wrapping as the file formats' integers do.
std::int32_t wrapped(std::int32_t a, std::int64_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::string generated_seed() {
  fx::MapSpec layout;
  layout.slots = {fx::texture("a", 8, 8), std::nullopt, fx::texture("b", 16, 8), fx::texture("c", 0, 8)};
  return fx::make_map(layout).bytes;
}

std::string real_map(const char* name) { return fx::read_file(std::string(TEST_DATA_DIR) + "/" + name); }

const std::string& empty_map() {
  static const std::string bytes = fx::make_map(fx::MapSpec{}).bytes;
  return bytes;
}

bool has_i32(const std::string& b, std::int64_t at) {
  return at >= 0 && at + 4 <= static_cast<std::int64_t>(b.size());
}

// Where the texture headers of the table's non-empty slots would be, in table
// order, as far as the table itself lies inside the map.
std::vector<std::int64_t> header_places(const std::string& map) {
  std::vector<std::int64_t> places;
  if (!has_i32(map, fx::kBspTextureLumpField)) return places;
  const std::int64_t lump = fx::get_i32(map, fx::kBspTextureLumpField);
  if (!has_i32(map, lump)) return places;
  const std::int32_t count = fx::get_i32(map, static_cast<std::size_t>(lump));
  for (std::int32_t i = 0; i < count && has_i32(map, lump + 4 + 4 * std::int64_t{i}); ++i) {
    const std::int32_t offset = fx::get_i32(map, static_cast<std::size_t>(lump + 4 + 4 * std::int64_t{i}));
    if (offset != -1) places.push_back(lump + offset);
  }
  return places;
}

// Checks one run of texglean with `map` as E1M1 and seven empty maps.
void sweep_run(const std::string& map) {
  fx::TempDir outer;
  const std::string dir = outer / "ID1";
  fx::write_file(dir + "/PAK0.PAK", "");
  fx::write_file(dir + "/" + tg::map_path(1), map);
  for (int n = 2; n <= 8; ++n) fx::write_file(dir + "/" + tg::map_path(n), empty_map());
  auto inputs = fx::snapshot(outer.path());

  const fx::RunResult r = fx::run(dir, {fx::tool("texglean")});
  ASSERT_EQ(r.signal, 0);
  ASSERT_TRUE(r.status == 0 || r.status == 7) << "status " << r.status << "\n" << r.out;
  ASSERT_EQ(r.err, "");

  auto files = fx::snapshot(outer.path());
  ASSERT_TRUE(files.count("ID1/QUAKETEX.WAD"));
  const std::string wad = files["ID1/QUAKETEX.WAD"];
  files.erase("ID1/QUAKETEX.WAD");
  std::string directory;
  if (r.status == 7) {
    ASSERT_TRUE(files.count("ID1/~temp.hdr"));
    directory = files["ID1/~temp.hdr"];
    files.erase("ID1/~temp.hdr");
  }
  ASSERT_EQ(fx::compare(inputs, files), "") << "inputs changed or stray files";

  const std::vector<std::int64_t> places = header_places(map);
  if (r.status == 0) {
    fx::Wad decoded;
    ASSERT_EQ(fx::read_wad(wad, &decoded), "");
    ASSERT_EQ(decoded.entries.size(), places.size() + 1);
    directory = wad.substr(static_cast<std::size_t>(decoded.directory_offset));
    EXPECT_EQ(r.out.substr(r.out.size() - 31), "\n<--- Program  Terminated --->\n");
  } else {
    ASSERT_GE(r.out.size(), 20u);
    const std::size_t error = r.out.find("ERROR: 'maps/e1m1.bsp' is damaged: ");
    ASSERT_NE(error, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\n', error), r.out.size() - 1) << "the damage message is not one last line";
    EXPECT_EQ(wad.substr(0, 12), std::string("WAD2") + std::string(8, '\0'));
    // Lumps only of textures before the damaged one: each is checked below.
    ASSERT_LE(directory.size() / fx::kWadEntrySize, places.size() + 1);
  }
  ASSERT_EQ(directory.size() % fx::kWadEntrySize, 0u);
  ASSERT_GE(directory.size(), fx::kWadEntrySize);
  EXPECT_EQ(wad.substr(12, 768), tg::palette());

  // Every texture lump is the map's texture header and the bytes behind it.
  std::size_t end = 780;
  for (std::size_t k = 1; k < directory.size() / fx::kWadEntrySize; ++k) {
    const std::size_t at = k * fx::kWadEntrySize;
    const auto position = static_cast<std::size_t>(fx::get_i32(directory, at));
    const auto size = static_cast<std::size_t>(fx::get_i32(directory, at + 4));
    ASSERT_EQ(position, end);
    ASSERT_LE(position + size, wad.size());
    const auto from = static_cast<std::size_t>(places[k - 1]);
    ASSERT_LE(from + size, map.size()) << "lump " << k << " holds bytes the map does not have";
    EXPECT_EQ(wad.substr(position, size), map.substr(from, size)) << "lump " << k;
    EXPECT_EQ(size, fx::kMipTexHeaderSize + fx::mip_data_size(fx::get_i32(map, from + 16),
                                                               fx::get_i32(map, from + 20)));
    end += size;
  }
  if (r.status == 0) {
    EXPECT_EQ(static_cast<std::size_t>(fx::get_i32(wad, 8)), end);
  } else {
    EXPECT_EQ(wad.size(), end);
  }
}

// Every truncation of `seed` to a length of `part` more than a multiple of
// `parts`, or under Wine of every sweep_stride()-th of them.
void sweep_truncations(const std::string& seed, std::size_t part, std::size_t parts) {
  const auto stride = static_cast<std::size_t>(fx::sweep_stride());
  for (std::size_t length = part * stride; length <= seed.size(); length += parts * stride) {
    SCOPED_TRACE("cut to " + std::to_string(length) + " bytes");
    sweep_run(seed.substr(0, length));
    if (testing::Test::HasFatalFailure()) return;
  }
}

// Interesting places of a map: header fields, the count, table entries and
// texture header fields.
std::vector<std::size_t> fields_of(const std::string& map) {
  std::vector<std::size_t> fields = {0, fx::kBspTextureLumpField, fx::kBspTextureLumpField + 4};
  const auto lump = static_cast<std::size_t>(fx::get_i32(map, fx::kBspTextureLumpField));
  const std::int32_t count = fx::get_i32(map, lump);
  fields.push_back(lump);
  for (std::int32_t i = 0; i < count; ++i) fields.push_back(lump + 4 + 4 * static_cast<std::size_t>(i));
  for (std::int64_t place : header_places(map))
    for (std::size_t field = 0; field < fx::kMipTexHeaderSize; field += 4)
      fields.push_back(static_cast<std::size_t>(place) + field);
  return fields;
}

void sweep_mutations(const std::string& seed, unsigned rng_seed, int runs) {
  std::mt19937 rng(rng_seed);
  const std::vector<std::size_t> fields = fields_of(seed);
  const auto size = static_cast<std::int32_t>(seed.size());
  for (int run = 0; run < runs; ++run) {
    std::string map = seed;
    const int changes = 1 + static_cast<int>(rng() % 3);
    for (int c = 0; c < changes; ++c) {
      const std::size_t at = fields[rng() % fields.size()];
      const std::int32_t old = fx::get_i32(map, at);
      const std::int32_t values[] = {0, 1, -1, -2, INT32_MAX, INT32_MIN, size, size - 1,
                                     size - 40, static_cast<std::int32_t>(rng() % 4096),
                                     static_cast<std::int32_t>(rng()), wrapped(old, 1), wrapped(old, -1),
                                     wrapped(old, old)};
      if (rng() % 4 == 0) {
        map[at + rng() % 4] = static_cast<char>(rng());
      } else {
        fx::set_i32(map, at, values[rng() % (sizeof values / sizeof values[0])]);
      }
    }
    if (rng() % 8 == 0) map.resize(rng() % (map.size() + 1));
    // Under Wine, only some of the runs, from the same sequence of maps.
    if (run % fx::sweep_stride() != 0) continue;
    SCOPED_TRACE("mutation run " + std::to_string(run));
    sweep_run(map);
    if (testing::Test::HasFatalFailure()) return;
  }
}

// Split into parts so that the test runner can spread them over the cores.
constexpr int kParts = 4;

class TexgleanSweep : public testing::TestWithParam<int> {};

TEST_P(TexgleanSweep, EveryTruncationOfAGeneratedMap) {
  sweep_truncations(generated_seed(), static_cast<std::size_t>(GetParam()), kParts);
}

TEST_P(TexgleanSweep, EveryTruncationOfARealMap) {
  sweep_truncations(real_map("b_rock0.bsp"), static_cast<std::size_t>(GetParam()), kParts);
}

TEST_P(TexgleanSweep, RandomMutationsOfAGeneratedMap) {
  sweep_mutations(generated_seed(), 1000u + static_cast<unsigned>(GetParam()), 250);
}

TEST_P(TexgleanSweep, RandomMutationsOfRealMaps) {
  sweep_mutations(real_map("b_rock0.bsp"), 2000u + static_cast<unsigned>(GetParam()), 125);
  sweep_mutations(real_map("b_bh100.bsp"), 3000u + static_cast<unsigned>(GetParam()), 125);
}

INSTANTIATE_TEST_SUITE_P(Parts, TexgleanSweep, testing::Range(0, kParts));

}  // namespace
