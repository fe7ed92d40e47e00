// What a texglean run must print and write, worked out from the maps given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "e2e.h"
#include "fixture_bsp.h"
#include "fixture_wad.h"

namespace tg {

extern const char kBanner[];
extern const char kRefusal[];
extern const char kTags[];  // the acquisition line when every map is there

std::string map_path(int number);  // "maps/e1mN.bsp"
std::string palette();             // the game palette the build appends
std::string palette_marker();      // what the build puts just before it

// One slot of a map's texture table, as the map holds it.
struct Slot {
  bool empty = false;
  std::string name;  // up to 16 bytes
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::size_t header_at = 0;  // file offset of the 40-byte header
};

// A map as harvesting sees it.
struct MapFacts {
  std::int32_t version = 0;
  std::vector<Slot> slots;
  std::string bytes;
};

// From a generated map: the truth as the writer put it down.
MapFacts facts(const fx::MapSpec& layout, const fx::MapImage& image);
// From a map file's bytes (for real maps).
MapFacts decode(const std::string& bytes);

// Eight maps with empty texture tables.
std::vector<fx::MapSpec> empty_maps();

// Writes an empty PAK0.PAK (under `pack_name`) and the maps as loose files.
std::vector<MapFacts> write_id1(const fx::TempDir& dir, const std::vector<fx::MapSpec>& specs,
                                const std::string& pack_name = "PAK0.PAK");

// The lines harvesting prints for map `number`: heading, version and count,
// one line per texture; `textures` limits how many texture lines (-1: all).
std::string harvest_lines(int number, const MapFacts& map, int textures = -1);

// The whole standard output of a successful run over these maps.
std::string run_output(const std::vector<MapFacts>& maps);

// The texture lumps of these maps, in the order the WAD holds them.
std::vector<fx::WadLump> texture_lumps(const std::vector<MapFacts>& maps);

// The complete QUAKETEX.WAD for these maps.
std::string expected_wad(const std::vector<MapFacts>& maps);

fx::RunResult run_texglean(const fx::TempDir& dir, const std::vector<std::string>& args = {},
                           const std::vector<fx::EnvChange>& env = {});

}  // namespace tg
