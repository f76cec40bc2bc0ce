#pragma once
// Eight bytes of a text read as one word, for the readers that look at every stored field of a
// walk (padding, code page test, digits): the first byte of the eight is the word's lowest.

#include <bit>
#include <cstdint>
#include <cstring>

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

}  // namespace volarin
