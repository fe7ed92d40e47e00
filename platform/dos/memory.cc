// memcpy, memmove and memset for the tiny model, with the string
// instructions of the 386: newlib's versions, built for size, move a byte
// a loop step. Every pointer is an offset in the one segment that DS and
// ES both hold, so the instructions take SI, DI and CX as they are, and a
// count never exceeds the segment.
#include <cstddef>
#include <cstdint>

#include "dos.h"

extern "C" {

void* memcpy(void* to, const void* from, std::size_t count) {
  std::uint16_t di = dos::offset_of(to), si = dos::offset_of(from);
  std::uint16_t dwords = static_cast<std::uint16_t>(count >> 2);
  const std::uint16_t bytes = static_cast<std::uint16_t>(count & 3);
  asm volatile(
      "rep movsl\n\t"
      "movw %[bytes], %%cx\n\t"
      "rep movsb"
      : "+D"(di), "+S"(si), "+c"(dwords)
      : [bytes] "rm"(bytes)
      : "memory");
  return to;
}

void* memmove(void* to, const void* from, std::size_t count) {
  const std::uint16_t di = dos::offset_of(to), si = dos::offset_of(from);
  // Forwards unless the target starts inside the source.
  if (di <= si || di >= si + count) return memcpy(to, from, count);
  // Backwards from the last byte: the odd bytes at the end, then the
  // dwords, each ending at the byte before.
  std::uint16_t last_di = static_cast<std::uint16_t>(di + count - 1);
  std::uint16_t last_si = static_cast<std::uint16_t>(si + count - 1);
  std::uint16_t bytes = static_cast<std::uint16_t>(count & 3);
  const std::uint16_t dwords = static_cast<std::uint16_t>(count >> 2);
  asm volatile(
      "std\n\t"
      "rep movsb\n\t"
      "subw $3, %%si\n\t"
      "subw $3, %%di\n\t"
      "movw %[dwords], %%cx\n\t"
      "rep movsl\n\t"
      "cld"
      : "+D"(last_di), "+S"(last_si), "+c"(bytes)
      : [dwords] "rm"(dwords)
      : "memory", "cc");
  return to;
}

void* memset(void* to, int value, std::size_t count) {
  std::uint16_t di = dos::offset_of(to);
  std::uint16_t dwords = static_cast<std::uint16_t>(count >> 2);
  const std::uint16_t bytes = static_cast<std::uint16_t>(count & 3);
  std::uint32_t pattern = static_cast<std::uint8_t>(value) * 0x01010101u;
  asm volatile(
      "rep stosl\n\t"
      "movw %[bytes], %%cx\n\t"
      "rep stosb"
      : "+D"(di), "+c"(dwords)
      : "a"(pattern), [bytes] "rm"(bytes)
      : "memory");
  return to;
}

}  // extern "C"
