#pragma once
// What an engine takes besides its input, and how it tells its caller about a run while it
// goes: the text display draws the file list and the progress bar from the observer's calls;
// runs that show nothing pass NoProgress.
#include <cstdint>

namespace relvet::checksum {

struct EngineOptions {
  int64_t Workers = 0;     // 0: calculateOptimalWorkers
  int64_t BufferSize = 0;  // read buffer in bytes; 0: the default
};

class ProgressObserver {
 public:
  virtual ~ProgressObserver() = default;
  // The run checks total items with this many worker threads.
  virtual void Started(int64_t total, int64_t workers) = 0;
  // done items have finished; the last of them read this many bytes.
  virtual void Advanced(int64_t done, uint64_t bytes) = 0;
  // Every item has finished.
  virtual void Finished() = 0;
};

class NoProgress final : public ProgressObserver {
 public:
  void Started(int64_t, int64_t) override {}
  void Advanced(int64_t, uint64_t) override {}
  void Finished() override {}
};

}  // namespace relvet::checksum
