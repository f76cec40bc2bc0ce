/*
 * Provides the SHA-256 compression that uses the x86 SHA instructions, and chooses between it and
 * the portable compression. The SHA version is built only for x86 with a GCC-compatible compiler,
 * and it is chosen only when the processor reports the needed features. BestCompress asks once and
 * keeps the answer in a function-local static. On other builds ProcessorCompress returns nullptr,
 * so the portable code is used.
 */
#include "common/sha256blocks.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <cpuid.h>
#include <immintrin.h>
#define VOLARIN_SHA_INSTRUCTIONS 1
#endif

namespace volarin::sha256 {

#ifdef VOLARIN_SHA_INSTRUCTIONS
namespace {

bool ProcessorHasShaInstructions() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // Leaf 1 must report SSSE3 and SSE4.1, which the byte shuffles and blends below need, before
  // leaf 7 subleaf 0 is asked for the SHA bit.
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  const bool sse = (ecx & bit_SSSE3) != 0 && (ecx & bit_SSE4_1) != 0;
  if (!sse || !__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  return (ebx & bit_SHA) != 0;
}

// The state is kept as the instructions want it: one register holds A, B, E, F and the other
// C, D, G, H. Each group of four rounds takes four message words; from the fifth group on they
// are made from the four groups before.
__attribute__((target("sha,sse4.1,ssse3"))) void CompressWithShaInstructions(State& state,
                                                                             const uint8_t* blocks,
                                                                             size_t count) {
  // A byte mask that reverses each 32-bit lane, turning the block's big-endian words into numbers.
  const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state.data()));
  __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state.data() + 4));
  const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
  const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);

  for (; count > 0; --count, blocks += 64) {
    // Kept so that the block's result is added to the state it started from.
    const __m128i abefBefore = abef;
    const __m128i cdghBefore = cdgh;
    __m128i words[4];
#pragma GCC unroll 16
    for (int group = 0; group < 16; ++group) {
      __m128i& current = words[group & 3];
      if (group < 4) {
        current = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * group)), byteSwap);
      } else {
        // W[t-16] + s0(W[t-15]), + W[t-7], then + s1(W[t-2]).
        __m128i next = _mm_sha256msg1_epu32(current, words[(group - 3) & 3]);
        next =
            _mm_add_epi32(next, _mm_alignr_epi8(words[(group - 1) & 3], words[(group - 2) & 3], 4));
        current = _mm_sha256msg2_epu32(next, words[(group - 1) & 3]);
      }
      const __m128i plusConstants = _mm_add_epi32(
          current,
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRoundConstants.data() + 4 * group)));
      // Each sha256rnds2 does two rounds with the low two words of plusConstants; shuffling by
      // 0x0E moves the high two words down for the next two rounds, as the two registers trade
      // places.
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, plusConstants);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(plusConstants, 0x0E));
    }
    abef = _mm_add_epi32(abef, abefBefore);
    cdgh = _mm_add_epi32(cdgh, cdghBefore);
  }

  // Undoes the arrangement made before the loop, so that state is stored back in a..h order, the
  // order the portable compression uses.
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  dcba = _mm_blend_epi16(feba, dchg, 0xF0);
  hgfe = _mm_alignr_epi8(dchg, feba, 8);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state.data()), dcba);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state.data() + 4), hgfe);
}

}  // namespace

CompressBlocks ProcessorCompress() {
  return ProcessorHasShaInstructions() ? &CompressWithShaInstructions : nullptr;
}

#else

CompressBlocks ProcessorCompress() {
  return nullptr;
}

#endif

CompressBlocks BestCompress() {
  static const CompressBlocks best = [] {
    const CompressBlocks processor = ProcessorCompress();
    return processor ? processor : &CompressPortable;
  }();
  return best;
}

}  // namespace volarin::sha256
