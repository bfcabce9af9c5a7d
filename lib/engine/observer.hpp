#pragma once
// What an engine takes besides its input, and how it tells its caller about a run while it
// goes: the text display draws the file list and the progress bar from the observer's calls;
// runs that show nothing pass NoProgress. Every call comes on the thread that started the run.
#include <atomic>
#include <cstdint>

namespace relvet::engine {

struct EngineOptions {
  int64_t Workers = 0;     // 0: CalculateOptimalWorkers
  int64_t BufferSize = 0;  // read buffer in bytes; 0: the default
};

// What the workers have begun and read so far, counted as they go, so that a display can
// show a large file's progress before it is finished. The workers only add; the display
// samples. One cache line of relaxed counters: an add per read buffer costs nothing next to
// the read.
struct alignas(64) ReadCounters {
  std::atomic<int64_t> Begun{0};   // items whose check has begun
  std::atomic<uint64_t> Sized{0};  // their sizes, as seen when each was opened
  std::atomic<uint64_t> Read{0};   // bytes read of them so far

  void Begin() { Begun.fetch_add(1, std::memory_order_relaxed); }
  void Opened(uint64_t size) { Sized.fetch_add(size, std::memory_order_relaxed); }
  void AddRead(uint64_t n) { Read.fetch_add(n, std::memory_order_relaxed); }
};

// Reports only: what to count and where to run is the run's Schedule (engine/schedule.hpp).
class ProgressObserver {
 public:
  virtual ~ProgressObserver() = default;
  // The run checks total items with this many worker threads.
  virtual void Started(int64_t total, int64_t workers) = 0;
  // done items have finished; the last of them read this many bytes.
  virtual void Advanced(int64_t done, uint64_t bytes) = 0;
  // Every item has finished.
  virtual void Finished() = 0;
  // Where the workers' reads stand, in a run that counts them: after each batch of results
  // and every few tens of milliseconds while none arrive.
  virtual void Reading(const ReadCounters& /*counters*/) {}
};

class NoProgress final : public ProgressObserver {
 public:
  void Started(int64_t, int64_t) override {}
  void Advanced(int64_t, uint64_t) override {}
  void Finished() override {}
};

}  // namespace relvet::engine
