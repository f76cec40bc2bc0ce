#pragma once
// The SHA-256 compression of whole 64-byte blocks, in portable code and, where the processor
// has them, with its SHA instructions. Both give the same state for the same blocks.

#include <array>
#include <cstddef>
#include <cstdint>

namespace volarin::sha256 {

using State = std::array<uint32_t, 8>;
using CompressBlocks = void (*)(State& state, const uint8_t* blocks, size_t count);

extern const std::array<uint32_t, 64> kRoundConstants;

void CompressPortable(State& state, const uint8_t* blocks, size_t count);
// The compression with the processor's SHA instructions, or nullptr when this processor (or
// this build's target) has none.
CompressBlocks ProcessorCompress();
// The fastest compression this processor runs, chosen once.
CompressBlocks BestCompress();

}  // namespace volarin::sha256
