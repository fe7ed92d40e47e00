/*
 * Writes WAD2 files from lumps and decodes finished ones. make_wad collects data and directory in
 * one pass and puts the directory last, the layout read_wad insists on. read_wad fills the
 * caller's Wad as it goes and stops at the first fault, so after an error the Wad may be partly
 * filled.
 */
#include "fixture_wad.h"

#include "bytes.h"

namespace fx {

std::string WadEntry::name() const { return field_text(name_raw); }

std::string make_wad(const std::vector<WadLump>& lumps) {
  std::string data, directory;
  for (const WadLump& lump : lumps) {
    const auto size = static_cast<std::int32_t>(lump.bytes.size());
    put_i32(directory, static_cast<std::int32_t>(kWadHeaderSize + data.size()));
    put_i32(directory, size);
    // Disk size and size are equal because the bytes are stored as given, with compression 0.
    put_i32(directory, size);
    put_u8(directory, lump.type);
    put_u8(directory, 0);
    directory += std::string(2, '\0');
    directory += name_field(lump.name, 16);
    data += lump.bytes;
  }
  std::string out = "WAD2";
  put_i32(out, static_cast<std::int32_t>(lumps.size()));
  put_i32(out, static_cast<std::int32_t>(kWadHeaderSize + data.size()));
  return out + data + directory;
}

std::string read_wad(std::string_view bytes, Wad* wad) {
  if (bytes.size() < kWadHeaderSize) return "shorter than its header";
  wad->magic = std::string(bytes.substr(0, 4));
  wad->entry_count = get_i32(bytes, 4);
  wad->directory_offset = get_i32(bytes, 8);
  wad->entries.clear();
  if (wad->magic != "WAD2") return "magic is not WAD2";
  if (wad->entry_count < 0 || wad->directory_offset < 0) return "negative header field";
  // Summed in 64 bits, since 32 times a large count would overflow an int32. A directory at 20
  // with two entries must end at 84.
  const auto end = static_cast<std::uint64_t>(wad->directory_offset) +
                   kWadEntrySize * static_cast<std::uint64_t>(wad->entry_count);
  // This match also keeps the loop's reads of each entry within the file.
  if (end != bytes.size()) return "directory does not end at the end of the file";
  for (std::int32_t i = 0; i < wad->entry_count; ++i) {
    const std::size_t at = static_cast<std::size_t>(wad->directory_offset) + kWadEntrySize * i;
    WadEntry e;
    e.position = get_i32(bytes, at);
    e.disk_size = get_i32(bytes, at + 4);
    e.size = get_i32(bytes, at + 8);
    e.type = static_cast<std::uint8_t>(bytes[at + 12]);
    e.compression = static_cast<std::uint8_t>(bytes[at + 13]);
    e.reserved = std::string(bytes.substr(at + 14, 2));
    e.name_raw = std::string(bytes.substr(at + 16, 16));
    // The limit is the directory's start: with it at 20, a lump at 12 may have 8 bytes on disk,
    // not 9.
    if (e.position < 0 || e.disk_size < 0 ||
        static_cast<std::uint64_t>(e.position) + static_cast<std::uint64_t>(e.disk_size) >
            static_cast<std::uint64_t>(wad->directory_offset))
      return "lump " + std::to_string(i) + " lies outside the lump area";
    wad->entries.push_back(e);
  }
  return "";
}

}  // namespace fx
