// Release names read per second on one thread, and what building the parser costs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tagsift/parse.hpp"

namespace {

// TAGSIFT_NAMES in the environment overrides the built-in list.
const std::vector<std::string>& Names() {
  static const std::vector<std::string> kList = [] {
    const char* path = std::getenv("TAGSIFT_NAMES");
    std::ifstream in(path != nullptr ? path : TAGSIFT_BENCH_NAMES);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty()) out.push_back(line);
    }
    return out;
  }();
  return kList;
}

void BM_ParseString(benchmark::State& state) {
  const std::vector<std::string>& list = Names();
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

// Hostile names: one short piece repeated to 256 KiB, 512 KiB and 1 MiB. The parser is
// linear in the name's length, so each doubling should about double the time per name.
// Processor time per name in ms on the 2-core development machine (busy with other builds,
// so single runs vary by about a third), now and before the parser was made linear:
//              256 KiB  512 KiB  1 MiB    before: 256 KiB  512 KiB  1 MiB
//   "."           9       12       40              481     1795    7185
//   "-"          35       72      250              516     1950    6807
//   "["          77      159      443              578     2064    6562
//   "("          22       37      123              485     1942    6483
//   "a."        211      254      846              478      346       -
//   "\xff."      95      406      813              464      758       -
//   "(a"         61      308      596              113      256       -
//   "- 01 "      92      227      554             3184    13197       -
// The single delimiters were quadratic through the run at the end of the name, "- 01 "
// through a look over the rest of the tags for every episode number.
const std::vector<std::string>& Pieces() {
  static const std::vector<std::string> kList = {".",  "-",      "[",     "(",   "a.",
                                                "x",  "S01E01.", "1080p.", "[a]", "- 01 ",
                                                "(a", "\xff.", "_"};
  return kList;
}

std::string Repeated(std::string_view piece, std::size_t size) {
  std::string out;
  out.reserve(size + piece.size());
  while (out.size() < size) out += piece;
  out.resize(size);
  return out;
}

std::string Shown(std::string_view piece) {
  std::string out = "\"";
  for (char c : piece) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out + "\"";
}

void BM_ParseRepeated(benchmark::State& state) {
  const std::string& piece = Pieces().at(static_cast<std::size_t>(state.range(0)));
  const std::string name = Repeated(piece, static_cast<std::size_t>(state.range(1)) << 10);
  (void)tagsift::DefaultParser();
  for (auto _ : state) benchmark::DoNotOptimize(tagsift::ParseString(name));
  state.SetLabel(Shown(piece) + " x " + std::to_string(state.range(1)) + " KiB");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(name.size()));
}
BENCHMARK(BM_ParseRepeated)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 12, 1), {256, 512, 1024}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.2);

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
