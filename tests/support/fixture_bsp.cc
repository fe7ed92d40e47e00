/*
 * Builds BSP map images in memory for tests. make_map() writes a header, entity text, the texture
 * lump and an optional trailer, and reports where the texture lump and each texture's header
 * landed. Pixels not given come from a seeded generator, so equal layouts give equal bytes.
 */
#include "fixture_bsp.h"

#include "bytes.h"

namespace fx {

// Each level has a quarter of the pixels of the one before: 16 by 16 gives 256 + 64 + 16 + 4 =
// 340. Unsigned arithmetic lets extreme dimensions wrap.
std::uint32_t mip_data_size(std::int32_t width, std::int32_t height) {
  const std::uint32_t p = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height);
  return p + (p >> 2) + (p >> 4) + (p >> 6);
}

Texture texture(std::string name, std::int32_t width, std::int32_t height) {
  Texture t;
  t.name = std::move(name);
  t.width = width;
  t.height = height;
  return t;
}

namespace {

std::string pattern(std::size_t size, std::uint32_t seed) {
  std::string out(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    out[i] = static_cast<char>(x >> 24);
  }
  return out;
}

std::string texture_bytes(const Texture& t, std::uint32_t seed) {
  const std::uint32_t p = static_cast<std::uint32_t>(t.width) * static_cast<std::uint32_t>(t.height);
  std::array<std::int32_t, 4> mips{};
  if (t.mip_offsets) {
    mips = *t.mip_offsets;
  } else {
    // Default offsets count from the texture's own header; for 16 by 16 the levels start 0, 256,
    // 320 and 336 bytes after it.
    std::uint32_t at = kMipTexHeaderSize;
    for (int level = 0; level < 4; ++level) {
      mips[level] = static_cast<std::int32_t>(at);
      at += p >> (2 * level);
    }
  }
  std::string out = name_field(t.name, kMipTexNameSize);
  put_i32(out, t.width);
  put_i32(out, t.height);
  for (std::int32_t m : mips) put_i32(out, m);
  if (t.pixels) {
    out += *t.pixels;
  } else {
    const std::uint32_t size = mip_data_size(t.width, t.height);
    // From 64 MiB up no pixels are written, so a header can claim a huge texture in a small image.
    if (size < (64u << 20)) out += pattern(size, seed);
  }
  return out;
}

}  // namespace

MapImage make_map(const MapSpec& layout) {
  const std::string entities = "{\n\"classname\" \"worldspawn\"\n}\n";
  MapImage image;

  std::string lump;
  // A count and one offset per slot precede the bodies: with two slots the first body starts at
  // 12.
  const std::size_t table_size = 4 + 4 * layout.slots.size();
  std::string bodies;
  std::vector<std::int32_t> offsets;
  for (std::size_t i = 0; i < layout.slots.size(); ++i) {
    if (!layout.slots[i]) {
      offsets.push_back(-1);
      continue;
    }
    offsets.push_back(static_cast<std::int32_t>(table_size + bodies.size()));
    bodies += texture_bytes(*layout.slots[i], static_cast<std::uint32_t>(i * 7919 + layout.slots[i]->name.size()));
  }
  put_i32(lump, static_cast<std::int32_t>(layout.slots.size()));
  for (std::int32_t o : offsets) put_i32(lump, o);
  lump += bodies;

  const std::string trailer = layout.trailing_lump ? std::string(20, '\x7f') : std::string();
  const std::size_t entities_at = kBspHeaderSize;
  image.texture_lump = entities_at + entities.size();
  const std::size_t trailer_at = image.texture_lump + lump.size();

  std::string& out = image.bytes;
  put_i32(out, layout.version);
  for (std::size_t k = 0; k < kBspLumpCount; ++k) {
    // Lumps not set below stay empty, at the trailer's position.
    std::size_t at = trailer_at, length = 0;
    if (k == 0) at = entities_at, length = entities.size();
    if (k == 2) at = image.texture_lump, length = lump.size();
    if (k == 1) length = trailer.size();
    put_i32(out, static_cast<std::int32_t>(at));
    put_i32(out, static_cast<std::int32_t>(length));
  }
  out += entities;
  out += lump;
  out += trailer;

  // Empty slots keep an entry, 0, so indexes match the slots.
  for (std::int32_t o : offsets)
    image.header_at.push_back(o < 0 ? 0 : image.texture_lump + static_cast<std::size_t>(o));
  return image;
}

}  // namespace fx
