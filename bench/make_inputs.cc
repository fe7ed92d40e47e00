// Writes the benchmark's inputs with the fixture writers' formats, streaming
// the large files to disk so that no input is ever held in memory whole.
//
//   make_inputs self-check
//       Compares the streaming writers with fx::make_map and fx::make_pack.
//   make_inputs maps DIR PER_MAP WIDTH HEIGHT [EVERY]
//       DIR/PAK0.PAK and DIR/maps/e1m1.bsp .. e1m8.bsp, PER_MAP textures each:
//       WIDTH x HEIGHT, every eighth one half as wide and high where both are
//       32 or more. With EVERY, PER_MAP slots each, of which only every
//       EVERY-th from the first holds a texture, the others empty (-1).
//   make_inputs member DIR BYTES
//       DIR/member.pak holding a small member and then maps/member.bin of
//       BYTES bytes; DIR/same-size.bin holds the same BYTES bytes.
//   make_inputs listing DIR COUNT
//       DIR/listing.pak with COUNT members (member i holds i % 8 bytes), and
//       DIR/listing.expected, the lines of its verbose listing.
//   make_inputs check-wad FILE TEXTURES
//       Checks a finished WAD2 file: a palette and TEXTURES texture lumps,
//       one after another, then the directory, ending at the end of the file.
//
// The writing commands print "NAME VALUE" lines: the figures the benchmark
// checks its runs against (file sizes, counts).
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bytes.h"
#include "fixture_bsp.h"
#include "fixture_pack.h"
#include "fixture_wad.h"

namespace {

constexpr std::size_t kWriteBuffer = 1 << 20;

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "make_inputs: %s\n", what.c_str());
  std::exit(1);
}

// An output file, buffered; every failure ends the program.
class Output {
 public:
  explicit Output(const std::string& path) : path_(path) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) die("cannot create " + path + ": " + std::strerror(errno));
    std::setvbuf(file_, nullptr, _IOFBF, kWriteBuffer);
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output() {
    if (file_) close();
  }

  void write(const void* bytes, std::size_t size) {
    if (size > 0 && std::fwrite(bytes, 1, size, file_) != size) die("cannot write " + path_);
    written_ += size;
  }
  void write(const std::string& bytes) { write(bytes.data(), bytes.size()); }

  std::uint64_t close() {
    if (std::fclose(file_) != 0) die("cannot write " + path_);
    file_ = nullptr;
    return written_;
  }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  std::uint64_t written_ = 0;
};

// Any writer of bytes: a file, or a string for the self-check.
using Sink = std::function<void(const std::string&)>;

using SlotSource = std::function<std::optional<fx::Texture>(std::size_t)>;

// The bytes a texture occupies in the texture lump: what fx::make_map
// writes for a map holding only that texture, from its header on.
std::string texture_record(const fx::Texture& texture) {
  fx::MapSpec one;
  one.slots.push_back(texture);
  one.trailing_lump = false;
  const fx::MapImage image = fx::make_map(one);
  return image.bytes.substr(image.header_at[0]);
}

std::uint64_t texture_record_size(const fx::Texture& texture) {
  return fx::kMipTexHeaderSize +
         (texture.pixels ? texture.pixels->size() : fx::mip_data_size(texture.width, texture.height));
}

// A map of `count` slots laid out as fx::make_map lays them out, written one
// texture at a time. The frame (header, entities, trailing lump) is
// fx::make_map's own for a map without textures, its texture lump grown to
// hold the table and the textures. Only pattern pixels differ: fx::make_map
// seeds them by slot, here each texture has those of a one-slot map.
void write_map(const Sink& sink, std::int32_t version, std::size_t count, const SlotSource& slot,
               bool trailing_lump = true) {
  std::vector<std::int32_t> offsets;
  std::uint64_t at = 4 + 4 * static_cast<std::uint64_t>(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<fx::Texture> texture = slot(i);
    if (!texture) {
      offsets.push_back(-1);
      continue;
    }
    offsets.push_back(static_cast<std::int32_t>(at));
    at += texture_record_size(*texture);
  }
  const std::uint64_t lump_size = at;
  if (lump_size > INT32_MAX / 2) die("map too large");

  fx::MapSpec empty;
  empty.version = version;
  empty.trailing_lump = trailing_lump;
  const fx::MapImage frame = fx::make_map(empty);
  const std::size_t lump_at = frame.texture_lump;
  const std::size_t empty_lump_end = lump_at + 4;
  std::string header = frame.bytes.substr(0, fx::kBspHeaderSize);
  for (std::size_t k = 0; k < fx::kBspLumpCount; ++k) {
    const std::size_t field = 4 + 8 * k;
    const std::int32_t offset = fx::get_i32(header, field);
    if (offset >= static_cast<std::int32_t>(empty_lump_end))
      fx::set_i32(header, field, offset + static_cast<std::int32_t>(lump_size - 4));
  }
  fx::set_i32(header, fx::kBspTextureLumpField + 4, static_cast<std::int32_t>(lump_size));

  sink(header);
  sink(frame.bytes.substr(fx::kBspHeaderSize, lump_at - fx::kBspHeaderSize));
  std::string table;
  fx::put_i32(table, static_cast<std::int32_t>(count));
  for (std::int32_t offset : offsets) fx::put_i32(table, offset);
  sink(table);

  for (std::size_t i = 0; i < count; ++i) {
    std::optional<fx::Texture> texture = slot(i);
    if (texture) sink(texture_record(*texture));
  }
  sink(frame.bytes.substr(empty_lump_end));
}

// A PACK archive of `count` members whose data come from `data(i)`, in the
// layout of fx::make_pack, with fx::pack_header and fx::pack_entry.
void write_pack(const Sink& sink, std::size_t count,
                const std::function<std::string(std::size_t)>& name,
                const std::function<std::uint64_t(std::size_t)>& size,
                const std::function<void(std::size_t)>& write_data) {
  std::uint64_t data_size = 0;
  for (std::size_t i = 0; i < count; ++i) data_size += size(i);
  const std::uint64_t directory_offset = fx::kPackHeaderSize + data_size;
  const std::uint64_t directory_size = fx::kPackEntrySize * static_cast<std::uint64_t>(count);
  if (directory_offset + directory_size > INT32_MAX) die("archive too large");

  sink(fx::pack_header("PACK", static_cast<std::int32_t>(directory_offset),
                       static_cast<std::int32_t>(directory_size)));
  for (std::size_t i = 0; i < count; ++i) write_data(i);
  std::uint64_t position = fx::kPackHeaderSize;
  std::string entries;
  for (std::size_t i = 0; i < count; ++i) {
    entries += fx::pack_entry(name(i), static_cast<std::int32_t>(position),
                              static_cast<std::int32_t>(size(i)));
    position += size(i);
    if (entries.size() >= kWriteBuffer) {
      sink(entries);
      entries.clear();
    }
  }
  sink(entries);
}

std::uint64_t parse_number(const char* text) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0') die(std::string("not a number: ") + text);
  return value;
}

void make_directory(const std::string& path) {
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
    die("cannot create " + path + ": " + std::strerror(errno));
}

// ---- self-check ------------------------------------------------------------

void self_check() {
  std::vector<std::optional<fx::Texture>> slots;
  slots.push_back(fx::texture("brick1_2", 64, 32));
  slots.push_back(std::nullopt);
  fx::Texture given = fx::texture("*water0", 16, 16);
  given.pixels = std::string(340, '\x21');
  slots.push_back(given);
  slots.push_back(fx::texture("sky4", 256, 128));
  slots.push_back(fx::texture("brick1_2", 16, 16));
  for (bool trailer : {true, false}) {
    for (std::size_t count = 0; count <= slots.size(); ++count) {
      fx::MapSpec layout;
      layout.version = 30;
      layout.trailing_lump = trailer;
      layout.slots.assign(slots.begin(), slots.begin() + static_cast<std::ptrdiff_t>(count));
      std::string streamed;
      write_map([&](const std::string& b) { streamed += b; }, layout.version, count,
                [&](std::size_t i) { return layout.slots[i]; }, trailer);
      const std::string made = fx::make_map(layout).bytes;
      // Pattern pixels are seeded by the slot, which a one-slot map cannot
      // reproduce: compare everything but them, and given pixels in full.
      if (streamed.size() != made.size()) die("map writer: sizes differ");
      const fx::MapImage image = fx::make_map(layout);
      std::string masked_streamed = streamed, masked_made = made;
      for (std::size_t i = 0; i < count; ++i) {
        if (!layout.slots[i] || layout.slots[i]->pixels) continue;
        const std::size_t from = image.header_at[i] + fx::kMipTexHeaderSize;
        const std::size_t n = fx::mip_data_size(layout.slots[i]->width, layout.slots[i]->height);
        masked_streamed.replace(from, n, n, '\0');
        masked_made.replace(from, n, n, '\0');
      }
      if (masked_streamed != masked_made) die("map writer differs from fx::make_map");
    }
  }

  std::vector<fx::PackMember> members = {{"a.txt", "alpha"}, {"maps/b.bsp", ""}, {"c", "xyz"}};
  for (std::size_t count = 0; count <= members.size(); ++count) {
    const std::vector<fx::PackMember> some(members.begin(),
                                           members.begin() + static_cast<std::ptrdiff_t>(count));
    std::string streamed;
    const Sink sink = [&](const std::string& b) { streamed += b; };
    write_pack(
        sink, count, [&](std::size_t i) { return some[i].name; },
        [&](std::size_t i) { return some[i].data.size(); },
        [&](std::size_t i) { sink(some[i].data); });
    if (streamed != fx::make_pack(some)) die("pack writer differs from fx::make_pack");
  }
  std::printf("self-check ok\n");
}

// ---- the inputs --------------------------------------------------------------

void make_maps(const std::string& dir, std::size_t per_map, std::int32_t width, std::int32_t height,
               std::size_t every) {
  make_directory(dir);
  make_directory(dir + "/maps");
  {
    const std::string pack = fx::make_pack({{"default.cfg", "bind ESCAPE togglemenu\n"}});
    Output out(dir + "/PAK0.PAK");
    out.write(pack);
  }
  const bool mixed = width >= 32 && height >= 32;
  std::uint64_t maps_size = 0, lumps_size = 0, textures = 0;
  for (int n = 1; n <= 8; ++n) {
    const SlotSource slot = [&](std::size_t i) -> std::optional<fx::Texture> {
      if (i % every != 0) return std::nullopt;
      char name[16];
      std::snprintf(name, sizeof name, "m%dtex%zu", n, i);
      if (mixed && i % 8 == 7) return fx::texture(name, width / 2, height / 2);
      return fx::texture(name, width, height);
    };
    for (std::size_t i = 0; i < per_map; ++i)
      if (const std::optional<fx::Texture> texture = slot(i)) {
        lumps_size += texture_record_size(*texture);
        ++textures;
      }
    Output out(dir + "/maps/e1m" + std::to_string(n) + ".bsp");
    write_map([&](const std::string& b) { out.write(b); }, 29, per_map, slot);
    maps_size += out.close();
  }
  std::printf("maps_size %llu\n", static_cast<unsigned long long>(maps_size));
  std::printf("textures %llu\n", static_cast<unsigned long long>(textures));
  std::printf("texture_bytes %llu\n", static_cast<unsigned long long>(lumps_size));
  std::printf("wad_size %llu\n",
              static_cast<unsigned long long>(fx::kWadHeaderSize + 768 + lumps_size +
                                              fx::kWadEntrySize * (textures + 1)));
}

// A block of recognisable bytes, varied per block so no two blocks match.
void fill_block(std::string& block, std::uint64_t index) {
  std::uint32_t x = static_cast<std::uint32_t>(index * 2654435761u + 12345u);
  for (std::size_t i = 0; i < block.size(); i += 4) {
    x = x * 1103515245u + 12345u;
    std::memcpy(&block[i], &x, 4);
  }
}

void make_member(const std::string& dir, std::uint64_t bytes) {
  make_directory(dir);
  const std::string small = "a small member before the large one\n";
  Output archive(dir + "/member.pak");
  Output same(dir + "/same-size.bin");
  const Sink sink = [&](const std::string& b) { archive.write(b); };
  write_pack(
      sink, 2, [](std::size_t i) { return i == 0 ? "readme.txt" : "maps/member.bin"; },
      [&](std::size_t i) { return i == 0 ? small.size() : bytes; },
      [&](std::size_t i) {
        if (i == 0) return sink(small);
        std::string block(kWriteBuffer, '\0');
        for (std::uint64_t done = 0, index = 0; done < bytes; done += block.size(), ++index) {
          fill_block(block, index);
          const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), bytes - done));
          archive.write(block.data(), n);
          same.write(block.data(), n);
        }
      });
  std::printf("archive_size %llu\n", static_cast<unsigned long long>(archive.close()));
  std::printf("member_size %llu\n", static_cast<unsigned long long>(same.close()));
}

void make_listing(const std::string& dir, std::size_t count) {
  make_directory(dir);
  Output archive(dir + "/listing.pak");
  Output expected(dir + "/listing.expected");
  const auto name = [](std::size_t i) {
    char text[48];
    std::snprintf(text, sizeof text, "%s/member%07zu.%s", i % 3 ? "progs" : "sound/misc", i,
                  i % 2 ? "mdl" : "wav");
    return std::string(text);
  };
  const auto size = [](std::size_t i) { return static_cast<std::uint64_t>(i % 8); };
  const Sink sink = [&](const std::string& b) { archive.write(b); };
  write_pack(sink, count, name, size, [&](std::size_t i) {
    sink(std::string(static_cast<std::size_t>(size(i)), static_cast<char>('a' + i % 26)));
  });
  std::uint64_t position = fx::kPackHeaderSize;
  for (std::size_t i = 0; i < count; ++i) {
    char line[96];
    const int n = std::snprintf(line, sizeof line, "  %9llu 0x%08llX %s\n",
                                static_cast<unsigned long long>(size(i)),
                                static_cast<unsigned long long>(position), name(i).c_str());
    expected.write(line, static_cast<std::size_t>(n));
    position += size(i);
  }
  std::printf("archive_size %llu\n", static_cast<unsigned long long>(archive.close()));
  std::printf("listing_size %llu\n", static_cast<unsigned long long>(expected.close()));
  std::printf("members %zu\n", count);
}

int check_wad(const std::string& path, std::uint64_t textures) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) die("cannot open " + path);
  std::string bytes;
  char block[1 << 16];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) bytes.append(block, n);
  std::fclose(in);
  fx::Wad wad;
  const std::string wrong = fx::read_wad(bytes, &wad);
  if (!wrong.empty()) die(path + ": " + wrong);
  if (wad.entries.size() != textures + 1) die(path + ": wrong number of lumps");
  std::uint64_t at = fx::kWadHeaderSize;
  for (std::size_t i = 0; i < wad.entries.size(); ++i) {
    const fx::WadEntry& e = wad.entries[i];
    const bool palette = i == 0;
    if (static_cast<std::uint64_t>(e.position) != at || e.size != e.disk_size ||
        e.type != (palette ? fx::kLumpPalette : fx::kLumpTexture) ||
        (palette && (e.name() != "PALETTE" || e.size != 768)))
      die(path + ": lump " + std::to_string(i) + " is not as expected");
    at += static_cast<std::uint64_t>(e.size);
  }
  if (at != static_cast<std::uint64_t>(wad.directory_offset))
    die(path + ": the lumps do not end where the directory starts");
  std::printf("wad ok: %zu lumps\n", wad.entries.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "self-check" && argc == 2) {
    self_check();
  } else if (command == "maps" && (argc == 6 || argc == 7)) {
    const std::uint64_t every = argc == 7 ? parse_number(argv[6]) : 1;
    if (every == 0) die("EVERY must be 1 or more");
    make_maps(argv[2], parse_number(argv[3]), static_cast<std::int32_t>(parse_number(argv[4])),
              static_cast<std::int32_t>(parse_number(argv[5])), every);
  } else if (command == "member" && argc == 4) {
    make_member(argv[2], parse_number(argv[3]));
  } else if (command == "listing" && argc == 4) {
    make_listing(argv[2], parse_number(argv[3]));
  } else if (command == "check-wad" && argc == 4) {
    return check_wad(argv[2], parse_number(argv[3]));
  } else {
    std::fprintf(stderr,
                 "usage: make_inputs self-check\n"
                 "       make_inputs maps DIR PER_MAP WIDTH HEIGHT [EVERY]\n"
                 "       make_inputs member DIR BYTES\n"
                 "       make_inputs listing DIR COUNT\n"
                 "       make_inputs check-wad FILE TEXTURES\n");
    return 2;
  }
  return 0;
}
