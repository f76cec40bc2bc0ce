/*
 * A streaming SHA-256: Update keeps a partial 64-byte block and hands whole blocks to the
 * compression picked when the object is made. Finish sends the padding and bit length through the
 * same Update path, then reads the state out big-endian. DigestHex, Sha256Hex and FileSha256Hex
 * build on this; the last feeds a file in 64 KiB reads.
 */
#include "common/sha256.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "common/errors.h"
#include "common/platform.h"

namespace volarin {

Sha256::Sha256() {
  Reset();
}

void Sha256::Reset() {
  state_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  blockUsed_ = 0;
  totalBytes_ = 0;
}

void Sha256::Update(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  totalBytes_ += size;
  // A partial block is filled first; if this input does not complete it, the bytes stay buffered
  // and nothing is compressed.
  if (blockUsed_ > 0) {
    const size_t take = std::min(size, block_.size() - blockUsed_);
    std::memcpy(block_.data() + blockUsed_, bytes, take);
    blockUsed_ += take;
    bytes += take;
    size -= take;
    if (blockUsed_ < block_.size()) return;
    compress_(state_, block_.data(), 1);
    blockUsed_ = 0;
  }
  // Whole blocks are compressed straight from the caller's bytes without copying; fewer than 64
  // remaining bytes wait for the next Update or Finish.
  const size_t wholeBlocks = size / block_.size();
  if (wholeBlocks > 0) compress_(state_, bytes, wholeBlocks);
  bytes += wholeBlocks * block_.size();
  size -= wholeBlocks * block_.size();
  std::memcpy(block_.data(), bytes, size);
  blockUsed_ = size;
}

Sha256::Digest Sha256::Finish() {
  // The length is taken before the padding passes through Update, which also counts those bytes.
  const uint64_t bitLength = totalBytes_ * 8;
  static constexpr uint8_t kPadding[64] = {0x80};
  // The 0x80 byte, zeros up to 56 bytes into a block, then the length in bits, big-endian.
  const size_t padding = blockUsed_ < 56 ? 56 - blockUsed_ : 120 - blockUsed_;
  // With 60 bytes buffered, 120 - 60 = 60 padding bytes reach 120, and the 8 length bytes end the
  // second block at 128; the most padding, 64 at 56 buffered, fits kPadding.
  Update(kPadding, padding);
  uint8_t length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(bitLength >> (56 - 8 * i));
  Update(length, sizeof length);
  Digest digest;
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<uint8_t>(state_[i] >> (24 - 8 * j));
  }
  Reset();
  return digest;
}

std::string DigestHex(const Sha256::Digest& digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(digest.size() * 2);
  for (const uint8_t byte : digest) {
    text += kHex[byte >> 4];
    text += kHex[byte & 0x0F];
  }
  return text;
}

std::string Sha256Hex(std::string_view bytes) {
  Sha256 hash;
  hash.Update(bytes);
  return DigestHex(hash.Finish());
}

std::string FileSha256Hex(const std::string& path) {
  std::unique_ptr<platform::File> file;
  try {
    file =
        platform::File::Open(path, platform::File::Access::ReadOnly, platform::File::Share::Shared);
  } catch (const FileError&) {
    throw FileError("Cannot open file " + path);
  }
  Sha256 hash;
  std::vector<char> block(64 * 1024);
  // A read shorter than the block ends the loop, so a file whose size is a multiple of 64 KiB
  // takes one more read that returns zero bytes.
  for (uint64_t offset = 0;;) {
    size_t got;
    try {
      got = file->ReadAt(offset, block.data(), block.size());
    } catch (const FileError& e) {
      throw FileError(std::string("Stream read error: ") + e.what());
    }
    hash.Update(block.data(), got);
    offset += got;
    if (got < block.size()) break;
  }
  return DigestHex(hash.Finish());
}

}  // namespace volarin
