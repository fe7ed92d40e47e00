// The texture offsets on hosts whose memory has room for a whole table
// beside the program: an array on the heap.
#include <cstdint>
#include <new>

#include "host.h"

namespace host {

TextureOffsets::~TextureOffsets() { delete[] reinterpret_cast<std::int32_t*>(block_); }

bool TextureOffsets::resize(std::size_t count) {
  delete[] reinterpret_cast<std::int32_t*>(block_);
  block_ = reinterpret_cast<std::uintptr_t>(new (std::nothrow) std::int32_t[count]);
  count_ = block_ != 0 ? count : 0;
  return block_ != 0;
}

void TextureOffsets::set(std::size_t index, std::int32_t offset) {
  reinterpret_cast<std::int32_t*>(block_)[index] = offset;
}

std::int32_t TextureOffsets::operator[](std::size_t index) const {
  return reinterpret_cast<const std::int32_t*>(block_)[index];
}

}  // namespace host
