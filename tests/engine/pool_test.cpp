// Work shared out over the item threads and the caller.
#include "engine/pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace relvet::engine {
namespace {

// Thread counts of 1, 2 and 5 cover the caller working alone and the caller beside others.
TEST(ShareOut, RunsEveryIndexOnceTheCallerTakingPart) {
  for (const size_t threads : {1, 2, 5}) {
    std::vector<std::atomic<int>> ran(200);
    std::mutex mu;
    std::set<std::thread::id> on;
    ShareOut(ran.size(), threads, [&](size_t i) {
      // The pause stretches 200 tasks to at least 20 ms of work, so one thread is unlikely to take
      // them all before the others start.
      std::this_thread::sleep_for(std::chrono::microseconds(100));
      ++ran[i];
      std::lock_guard lock(mu);
      on.insert(std::this_thread::get_id());
    });
    for (const auto& r : ran) EXPECT_EQ(r.load(), 1);
    // An upper bound only, since a thread may come too late to get an index.
    EXPECT_LE(on.size(), threads);
    EXPECT_TRUE(on.contains(std::this_thread::get_id()));
  }
}

TEST(ShareOut, ThrowsWhatATaskThrewOnceAllHaveEnded) {
  std::atomic<int> ran{0};
  EXPECT_THROW(ShareOut(50, 3,
                        [&](size_t i) {
                          ++ran;
                          if (i == 7) throw std::runtime_error("seven");
                        }),
               std::runtime_error);
  // The count goes up before the throw, so index 7 counts along with 0 to 6, which makes 8; how
  // many of the other 42 ran is left open.
  EXPECT_GE(ran.load(), 8);
}

}  // namespace
}  // namespace relvet::engine
