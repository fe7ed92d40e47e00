// Writes a small seed corpus for the fuzz targets: generated maps and packs.
#include <fstream>
#include <string>

#include "fixture_bsp.h"
#include "fixture_pack.h"

namespace {

// Builds each map and pack in memory from a fixture spec and writes it as one file, maps below the
// first argument and packs below the second; both directories must exist already, since a file
// stream creates none.
void write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string maps = argv[1], packs = argv[2];

  fx::MapSpec plain;
  plain.slots = {fx::texture("a", 8, 8), std::nullopt, fx::texture("b", 16, 8)};
  write(maps + "/plain.bsp", fx::make_map(plain).bytes);
  fx::MapSpec odd;
  odd.slots = {fx::texture("PALETTE", 0, 8), fx::texture("abcdefghijklmnop", 3, 5)};
  odd.trailing_lump = false;
  write(maps + "/odd.bsp", fx::make_map(odd).bytes);
  write(maps + "/empty.bsp", fx::make_map(fx::MapSpec{}).bytes);

  write(packs + "/two.pak", fx::make_pack({{"maps/e1m1.bsp", std::string(700, 'm')}, {"x", "y"}}));
  write(packs + "/empty.pak", fx::make_pack({}));
  // Names that strain base name matching: two members share the base name x, and nothing follows
  // the last slash of trail/.
  write(packs + "/nested.pak", fx::make_pack({{"a/x", "1"}, {"b/x", "22"}, {"/lead", ""}, {"trail/", "3"}}));
  return 0;
}
