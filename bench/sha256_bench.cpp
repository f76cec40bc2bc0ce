// SHA-256 of 4 MiB in memory (the history hashes every archive file it records), with the
// processor's SHA instructions against the portable rounds; read the ratio.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/sha256blocks.h"

namespace {

using namespace volarin;

constexpr size_t kBlocks = 65536;  // 4 MiB

void Compress(benchmark::State& state, sha256::CompressBlocks compress) {
  if (compress == nullptr) {
    state.SkipWithError("this processor has no SHA instructions");
    return;
  }
  std::vector<uint8_t> data(kBlocks * 64);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 131 + 7);
  sha256::State hash{};
  for (auto _ : state) {
    compress(hash, data.data(), kBlocks);
    benchmark::DoNotOptimize(hash);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK_CAPTURE(Compress, Portable, &sha256::CompressPortable)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compress, Processor, sha256::ProcessorCompress())->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
