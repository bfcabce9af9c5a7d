// Drives the whole zip check over arbitrary bytes written to an in-memory file: listing, the
// worker pool over a shared reader, and the result's counts and error list. A watchdog aborts
// when one input takes longer than kLimit, so a slow input (a decompression bomb the check
// fails to refuse, a loop) is a finding like a crash.
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "zipcheck/engine.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLimit = std::chrono::seconds(2);

// Start of the input being checked, in clock ticks; 0 while none is.
std::atomic<Clock::rep> started{0};

void startWatchdog() {
  // Detached: a joinable thread left at exit would end the run with std::terminate.
  static const bool running = [] {
    std::thread([] {
      for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const Clock::rep at = started.load();
        if (at != 0 && Clock::now() - Clock::time_point(Clock::duration(at)) > kLimit) {
          std::fprintf(stderr, "zip check of one input took more than %lld s\n",
                       static_cast<long long>(kLimit.count()));
          std::abort();
        }
      }
    }).detach();
    return true;
  }();
  (void)running;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace relvet::zipcheck;
  static int fd = memfd_create("zip", 0);
  if (fd < 0) std::abort();
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) {
    std::abort();
  }
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  startWatchdog();
  started.store(Clock::now().time_since_epoch().count());

  auto listed = ListZIPFile(path);
  if (listed) {
    const ZIPFile file = listed->File;
    relvet::engine::NoProgress noProgress;
    auto result = ValidateListedZIP(std::move(*listed), {3, 0}, noProgress);
    if (!result) std::abort();  // a listing is never empty
    const auto& r = *result;
    if (r.TotalEntries != static_cast<int64_t>(file.Entries.size()) ||
        r.Results.size() != file.Entries.size() ||
        r.ValidEntries + r.InvalidEntries != r.TotalEntries ||
        r.Errors.size() != static_cast<size_t>(r.InvalidEntries)) {
      std::abort();
    }
    // The pool over a shared reader agrees with testing each entry alone, errors in entry order.
    const auto reader = relvet::zipread::Reader::Open(path);
    std::array<std::byte, 1000> buf;
    size_t nextError = 0;
    for (size_t i = 0; i < file.Entries.size(); ++i) {
      const ZIPResult alone = TestZIPEntry(reader, file.Entries[i], buf);
      const ZIPResult& pooled = r.Results[i];
      if (alone.Valid != pooled.Valid || alone.Error.has_value() != pooled.Error.has_value() ||
          pooled.Entry.Name != file.Entries[i].Name) {
        std::abort();
      }
      if (!pooled.Error) continue;
      if (alone.Error->Text() != pooled.Error->Text() ||
          r.Errors[nextError++].Text() != pooled.Error->Text()) {
        std::abort();
      }
    }
  }
  started.store(0);
  return 0;
}
