// Release names read per second on one thread, and what building the parser costs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tagsift/parse.hpp"

namespace {

// TAGSIFT_NAMES in the environment overrides the built-in list.
const std::vector<std::string>& names() {
  static const std::vector<std::string> list = [] {
    const char* path = std::getenv("TAGSIFT_NAMES");
    std::ifstream in(path != nullptr ? path : TAGSIFT_BENCH_NAMES);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty()) out.push_back(line);
    }
    return out;
  }();
  return list;
}

void BM_ParseString(benchmark::State& state) {
  const std::vector<std::string>& list = names();
  if (list.empty()) {
    state.SkipWithError("no release names");
    return;
  }
  (void)tagsift::DefaultParser();  // built once, outside the timing
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tagsift::ParseString(list[k]));
    if (++k == list.size()) k = 0;
  }
  state.counters["names/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseString);

void BM_NewDefaultParser(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tagsift::NewDefaultParser());
}
BENCHMARK(BM_NewDefaultParser)->Unit(benchmark::kMillisecond);

void BM_LoadEmbeddedTable(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(tagsift::taginfo::LoadBytes(tagsift::taginfo::EmbeddedCSV()));
  }
}
BENCHMARK(BM_LoadEmbeddedTable)->Unit(benchmark::kMillisecond);

}  // namespace
