// Writer for BSP map files used as test fixtures: a header, an entities
// lump, the texture lump (the part the builder reads) and a trailing lump.
//
// Header, 108 bytes: int32 version, then 13 lump descriptors (int32 offset,
// int32 length); descriptor 2 (bytes 20..27) is the texture lump.
// Texture lump: int32 count, count int32 offsets from the lump start (-1 for
// an empty slot), then each texture: a 40-byte header (16-byte name, int32
// width, int32 height, 4 int32 mip offsets) and its pixel data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fx {

constexpr std::size_t kBspHeaderSize = 108;
constexpr std::size_t kBspLumpCount = 13;
constexpr std::size_t kBspTextureLumpField = 20;  // offset of descriptor 2
constexpr std::size_t kMipTexHeaderSize = 40;
constexpr std::size_t kMipTexNameSize = 16;

// The four mip levels' bytes for a texture: p + p/4 + p/16 + p/64, p = w * h,
// in unsigned 32-bit arithmetic.
std::uint32_t mip_data_size(std::int32_t width, std::int32_t height);

struct Texture {
  std::string name;
  std::int32_t width = 16;
  std::int32_t height = 16;
  // Written as given; the usual values (40, 40 + p, ...) when absent.
  std::optional<std::array<std::int32_t, 4>> mip_offsets;
  // Written behind the header; a pattern of mip_data_size bytes when absent.
  std::optional<std::string> pixels;
};

struct MapSpec {
  std::int32_t version = 29;
  std::vector<std::optional<Texture>> slots;  // nullopt: a -1 slot
  bool trailing_lump = true;                  // bytes after the textures
};

struct MapImage {
  std::string bytes;
  std::size_t texture_lump = 0;            // file offset of the texture lump
  std::vector<std::size_t> header_at;      // file offset per slot (0 for -1)
};

MapImage make_map(const MapSpec& layout);

// A texture of the given name and size with its own recognisable pixels.
Texture texture(std::string name, std::int32_t width, std::int32_t height);

}  // namespace fx
