#pragma once
// Eight bytes of a text read as one word, for the readers that look at every stored field of a
// walk (padding, code page test, digits): the first byte of the eight is the word's lowest.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace volarin {

constexpr uint64_t ByteWord(unsigned char byte) {
  return 0x0101010101010101ULL * byte;
}

inline uint64_t LoadWord(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// Some byte of the text is 0x80 or above (outside ASCII), looked for eight bytes at a time.
inline bool HasHighByte(std::string_view text) {
  uint64_t any = 0;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) any |= LoadWord(text.data() + i);
  for (; i < text.size(); ++i) any |= static_cast<unsigned char>(text[i]);
  return (any & ByteWord(0x80)) != 0;
}

// Past the spaces a stored number is right-aligned with, eight at a time: in the first word that
// holds another byte, the first such byte.
inline const char* PastSpaces(const char* p, const char* end) {
  constexpr uint64_t kSpaces = ByteWord(' ');
  while (end - p >= 8) {
    const uint64_t other = LoadWord(p) ^ kSpaces;
    if (other != 0) return p + std::countr_zero(other) / 8;
    p += 8;
  }
  while (p < end && *p == ' ') ++p;
  return p;
}

}  // namespace volarin
