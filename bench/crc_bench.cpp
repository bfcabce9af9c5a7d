// Throughput of the CRC-32 routine alone, on buffers already in memory.
#include <benchmark/benchmark.h>
#include <isa-l/crc.h>

#include <cstdint>
#include <vector>

// Times crc32_gzip_refl over one buffer of 4 KiB, 64 KiB or 1 MiB, with allocation and filling
// done before the timed loop so that only the checksum counts.
static void BM_Crc32(benchmark::State& state) {
  std::vector<unsigned char> data(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 131 + 7);
  for (auto _ : state) {
    uint32_t crc = crc32_gzip_refl(0, data.data(), data.size());
    // Without a use of crc the compiler could drop the very call being timed.
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc32)->Arg(4096)->Arg(65536)->Arg(1 << 20);
