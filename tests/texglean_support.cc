/*
 * Works out, from the facts of a set of maps, the console text and the WAD bytes that a texglean
 * run over them must produce, and also lays out the run's directory and starts the program. Maps
 * become MapFacts either through facts(), from a generator's layout, or through decode(), from raw
 * bytes. The expectation builders work from either kind. Slots stay in table order with the empty
 * ones kept, since the printed count includes them while texture lines and lumps skip them.
 */
#include "texglean_support.h"

#include "bytes.h"

namespace tg {

const char kBanner[] =
    "\n"
    "+------------------------------------+\n"
    "+                                    +\n"
    "+              Gleanery              +\n"
    "+                                    +\n"
    "+------------------------------------+\n"
    "Quake texture WAD builder, by the Gleanery developers\n";

const char kRefusal[] = "\nPlease run TEXGLEAN from within your ID1 directory.\n";

const char kTags[] = "E1M1 E1M2 E1M3 E1M4 E1M5 E1M6 E1M7 E1M8 \n";

std::string map_path(int number) { return "maps/e1m" + std::to_string(number) + ".bsp"; }

std::string palette() { return fx::read_file(PALETTE_PATH); }

std::string palette_marker() { return PALETTE_MARKER; }

// The image must have been made from this same layout, because slot i takes its header offset from
// image.header_at[i]. Names pass through the fixed-size name field first, so they read as decode()
// would read them from the file.
MapFacts facts(const fx::MapSpec& layout, const fx::MapImage& image) {
  MapFacts map;
  map.version = layout.version;
  map.bytes = image.bytes;
  for (std::size_t i = 0; i < layout.slots.size(); ++i) {
    Slot slot;
    slot.empty = !layout.slots[i];
    if (!slot.empty) {
      slot.name = fx::field_text(fx::name_field(layout.slots[i]->name, fx::kMipTexNameSize));
      slot.width = layout.slots[i]->width;
      slot.height = layout.slots[i]->height;
      slot.header_at = image.header_at[i];
    }
    map.slots.push_back(slot);
  }
  return map;
}

// Expects a whole map, since the count and offsets are used as read. Offsets count from the start
// of the lump: with the lump at 200, slot 1's entry is at 208, and an offset of 12 there puts the
// header at 212 and its width at 228.
MapFacts decode(const std::string& bytes) {
  MapFacts map;
  map.bytes = bytes;
  map.version = fx::get_i32(bytes, 0);
  const auto lump = static_cast<std::size_t>(fx::get_i32(bytes, fx::kBspTextureLumpField));
  const std::int32_t count = fx::get_i32(bytes, lump);
  for (std::int32_t i = 0; i < count; ++i) {
    Slot slot;
    const std::int32_t offset = fx::get_i32(bytes, lump + 4 + 4 * static_cast<std::size_t>(i));
    slot.empty = offset == -1;
    if (!slot.empty) {
      slot.header_at = lump + static_cast<std::size_t>(offset);
      slot.name = fx::field_text(bytes.substr(slot.header_at, fx::kMipTexNameSize));
      slot.width = fx::get_i32(bytes, slot.header_at + 16);
      slot.height = fx::get_i32(bytes, slot.header_at + 20);
    }
    map.slots.push_back(slot);
  }
  return map;
}

std::vector<fx::MapSpec> empty_maps() { return std::vector<fx::MapSpec>(8); }

// Element i of the result describes map i + 1, the numbering that run_output() relies on for its
// headings.
std::vector<MapFacts> write_id1(const fx::TempDir& dir, const std::vector<fx::MapSpec>& specs,
                                const std::string& pack_name) {
  fx::write_file(dir / pack_name, "");
  std::vector<MapFacts> maps;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const fx::MapImage image = fx::make_map(specs[i]);
    fx::write_file(dir / map_path(static_cast<int>(i) + 1), image.bytes);
    maps.push_back(facts(specs[i], image));
  }
  return maps;
}

std::string harvest_lines(int number, const MapFacts& map, int textures) {
  char version[16];
  // %X needs an unsigned value; version 29 prints as 1D.
  std::snprintf(version, sizeof version, "%X", static_cast<unsigned>(map.version));
  std::string out = "\n*** E1M" + std::to_string(number) + ":\n";
  out += "BSP Version = 0x" + std::string(version) + "\n";
  out += "There are " + std::to_string(map.slots.size()) + " MIP textures.\n";
  int shown = 0;
  for (const Slot& slot : map.slots) {
    if (slot.empty) continue;
    // Empty slots are skipped before this count, so with a limit of 2 and slots a, empty, b, c,
    // the lines for a and b appear. The heading still says 4. A negative limit never stops the
    // loop.
    if (textures >= 0 && shown++ == textures) break;
    out += "  " + slot.name + " (" + std::to_string(slot.width) + "x" +
           std::to_string(slot.height) + ")\n";
  }
  return out;
}

std::string run_output(const std::vector<MapFacts>& maps) {
  std::string out = kBanner;
  out += "\n<--- Obtaining BSP Files --->\n";
  out += kTags;
  out += "\n<---- Opening WAD2 File ---->\n";
  out += "Created 'QUAKETEX.WAD': 1 Entries\n";
  out += "\n<---- Getting  Textures ---->\n";
  for (std::size_t i = 0; i < maps.size(); ++i) out += harvest_lines(static_cast<int>(i) + 1, maps[i]);
  out += "\n<--- Program  Terminated --->\n";
  return out;
}

// Equal names are not merged: each non-empty slot gives its own lump, map by map.
std::vector<fx::WadLump> texture_lumps(const std::vector<MapFacts>& maps) {
  std::vector<fx::WadLump> lumps;
  for (const MapFacts& map : maps) {
    for (const Slot& slot : map.slots) {
      if (slot.empty) continue;
      fx::WadLump lump;
      lump.name = slot.name;
      // The type follows the name alone, so a texture called PALETTE gets the palette type but
      // keeps its texture header and data.
      lump.type = slot.name == "PALETTE" ? fx::kLumpPalette : fx::kLumpTexture;
      const std::size_t size = fx::kMipTexHeaderSize + fx::mip_data_size(slot.width, slot.height);
      // substr stops at the map's end and throws if header_at lies beyond it.
      lump.bytes = map.bytes.substr(slot.header_at, size);
      lumps.push_back(lump);
    }
  }
  return lumps;
}

std::string expected_wad(const std::vector<MapFacts>& maps) {
  std::vector<fx::WadLump> lumps = {{"PALETTE", fx::kLumpPalette, palette()}};
  for (fx::WadLump& lump : texture_lumps(maps)) lumps.push_back(lump);
  return fx::make_wad(lumps);
}

fx::RunResult run_texglean(const fx::TempDir& dir, const std::vector<std::string>& args,
                           const std::vector<fx::EnvChange>& env) {
  std::vector<std::string> argv = {fx::tool("texglean")};
  argv.insert(argv.end(), args.begin(), args.end());
  return fx::run(dir.path(), argv, env);
}

}  // namespace tg
